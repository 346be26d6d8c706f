import { describe, expect, it } from 'vitest';
import { commandList, keyLabel } from './editorCommands';

describe('the editor command list', () => {
  it.each(['linux', 'win'] as const)('names every key the editor binds on %s', (platform) => {
    const groups = commandList(platform);
    const unnamed = groups.flatMap((g) => g.commands.filter((c) => c.name === '').map((c) => `${g.title}: ${c.keys}`));
    expect(unnamed).toEqual([]);
    expect(groups[0]).toEqual({
      title: 'SQL コンソール',
      commands: [
        { keys: 'Ctrl+Enter', name: 'クエリを実行' },
        { keys: 'F1', name: 'コマンドとキーの一覧を表示' },
      ],
    });
    const all = groups.flatMap((g) => g.commands.map((c) => `${c.keys} ${c.name}`));
    expect(all).toEqual(expect.arrayContaining(['Ctrl+F 検索と置換を開く', 'Ctrl+Z 元に戻す', 'Ctrl+Space 候補を表示', 'Shift+F3 前を検索']));
    // The console's Ctrl+Enter is never listed as the library's.
    expect(all.filter((line) => line.startsWith('Ctrl+Enter '))).toEqual(['Ctrl+Enter クエリを実行']);
  });

  it.each([
    ['Mod-f', 'Ctrl+F'],
    ['Shift-Mod-k', 'Ctrl+Shift+K'],
    ['Mod-Shift-l', 'Ctrl+Shift+L'],
    ['Shift-Alt-ArrowUp', 'Alt+Shift+↑'],
    ['Mod-Alt-\\', 'Ctrl+Alt+\\'],
    ['Ctrl-Shift-[', 'Ctrl+Shift+['],
    ['PageDown', 'PageDown'],
    ['F3', 'F3'],
  ])('shows %s as %s', (key, label) => {
    expect(keyLabel(key)).toBe(label);
  });
});
