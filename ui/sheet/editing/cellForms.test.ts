import { describe, expect, it } from 'vitest';
import sharedDateCases from '../../../tests/unit/import/date_form_cases.json';
import sharedNumberCases from '../../../tests/unit/import/number_form_cases.json';
import { dateForm, editNumberForm } from './cellForms';

describe('editNumberForm', () => {
  it.each([
    ['12abc', '12'],
    [' 3.5', '3.5'],
    ['\u3000\t\n42', '42'],
    ['.5', '0.5'],
    ['5.', '5'],
    ['1e3', '1000'],
    ['1E+3x', '1000'],
    ['2e', '2'],
    ['-7.25', '-7.25'],
    ['+8', '8'],
    ['0x10', '0'],
    ['1e21', '1e+21'],
    ['1e-7', '1e-7'],
    ['0.000001', '0.000001'],
    ['123456789012345678901', '123456789012345680000'],
    ['1e999', '9e999'],
    ['-1e999', '-9e999'],
    ['abc', null],
    ['Infinity', null],
    ['-', null],
    ['.', null],
    ['', null],
    ['１２', null],
  ])('%j gives %j', (text, expected) => {
    expect(editNumberForm(text)).toBe(expected);
  });
});

describe('editNumberForm against the import', () => {
  it.each(sharedNumberCases as Array<[string, number | null, string | null]>)(
    '%j: the import stores %j, an edit %j',
    (text, _imported, edited) => {
      expect(editNumberForm(text)).toBe(edited);
    },
  );
});

describe('dateForm', () => {
  it.each(sharedDateCases as Array<[string, number | null]>)('reads %j as the import does (%j)', (text, expected) => {
    expect(dateForm(text)).toBe(expected);
  });
});
