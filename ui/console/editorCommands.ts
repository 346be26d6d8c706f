// The SQL editor's key bindings, in one place: the editor installs exactly these (CodeMirror's own keymaps,
// grouped, after the console's run key and the command list on F1), and the command list (F1) is read from the
// same bindings, so it always says what the keys do. Every binding of a group has a Japanese name here; a
// binding the library adds in a later version without one fails the editor's tests.

import { closeBracketsKeymap, completionKeymap } from '@codemirror/autocomplete';
import { defaultKeymap, historyKeymap, indentWithTab } from '@codemirror/commands';
import { foldKeymap } from '@codemirror/language';
import { lintKeymap } from '@codemirror/lint';
import { searchKeymap } from '@codemirror/search';
import type { KeyBinding } from '@uiw/react-codemirror';

export type KeyPlatform = 'linux' | 'win';

/** One group of bindings as the editor installs them, with the names of what each key does. */
interface BindingGroup {
  title: string;
  bindings: readonly KeyBinding[];
  /** key as the binding writes it (for this platform) → what it does; "Shift-" + key for its shift command */
  names: Record<string, string>;
}

/** The console's own keys, ahead of every other binding: the run key and the command list. */
export const RUN_KEY = 'Mod-Enter';
export const COMMAND_LIST_KEY = 'F1';

const CONSOLE_NAMES: Record<string, string> = {
  [RUN_KEY]: 'クエリを実行',
  [COMMAND_LIST_KEY]: 'コマンドとキーの一覧を表示',
};

const GROUPS: readonly BindingGroup[] = [
  {
    title: '編集',
    bindings: [...closeBracketsKeymap, indentWithTab],
    names: {
      Backspace: '空の括弧の組を削除',
      Tab: 'インデントを増やす',
      'Shift-Tab': 'インデントを減らす',
    },
  },
  {
    title: 'カーソルと編集',
    bindings: defaultKeymap,
    names: {
      'Alt-ArrowLeft': '構文の単位で左へ移動',
      'Shift-Alt-ArrowLeft': '構文の単位で左へ選択',
      'Alt-ArrowRight': '構文の単位で右へ移動',
      'Shift-Alt-ArrowRight': '構文の単位で右へ選択',
      'Alt-ArrowUp': '行を上へ移動',
      'Shift-Alt-ArrowUp': '行を上に複製',
      'Alt-ArrowDown': '行を下へ移動',
      'Shift-Alt-ArrowDown': '行を下に複製',
      'Mod-Alt-ArrowUp': '上の行にカーソルを追加',
      'Mod-Alt-ArrowDown': '下の行にカーソルを追加',
      Escape: '複数の選択を一つに戻す',
      'Mod-Enter': '下に空行を挿入',
      'Alt-l': '行を選択',
      'Mod-i': '構文の上の単位を選択',
      'Mod-[': 'インデントを減らす',
      'Mod-]': 'インデントを増やす',
      'Mod-Alt-\\': '選択範囲のインデントを整える',
      'Shift-Mod-k': '行を削除',
      'Shift-Mod-\\': '対応する括弧へ移動',
      'Mod-/': '行コメントを切り替え',
      'Alt-A': 'ブロックコメントを切り替え',
      'Ctrl-m': 'Tab キーでフォーカスを移す／戻す',
      ArrowLeft: '1 文字左へ',
      'Shift-ArrowLeft': '1 文字左まで選択',
      'Mod-ArrowLeft': '1 語左へ',
      'Shift-Mod-ArrowLeft': '1 語左まで選択',
      ArrowRight: '1 文字右へ',
      'Shift-ArrowRight': '1 文字右まで選択',
      'Mod-ArrowRight': '1 語右へ',
      'Shift-Mod-ArrowRight': '1 語右まで選択',
      ArrowUp: '1 行上へ',
      'Shift-ArrowUp': '1 行上まで選択',
      ArrowDown: '1 行下へ',
      'Shift-ArrowDown': '1 行下まで選択',
      PageUp: '1 画面上へ',
      'Shift-PageUp': '1 画面上まで選択',
      PageDown: '1 画面下へ',
      'Shift-PageDown': '1 画面下まで選択',
      Home: '行頭へ',
      'Shift-Home': '行頭まで選択',
      'Mod-Home': '先頭へ',
      'Shift-Mod-Home': '先頭まで選択',
      End: '行末へ',
      'Shift-End': '行末まで選択',
      'Mod-End': '末尾へ',
      'Shift-Mod-End': '末尾まで選択',
      Enter: '改行してインデント',
      'Shift-Enter': '改行してインデント',
      'Mod-a': 'すべて選択',
      Backspace: '前の文字を削除',
      'Shift-Backspace': '前の文字を削除',
      Delete: '次の文字を削除',
      'Mod-Backspace': '前の語を削除',
      'Mod-Delete': '次の語を削除',
    },
  },
  {
    title: '検索',
    bindings: searchKeymap,
    names: {
      'Mod-f': '検索と置換を開く',
      F3: '次を検索',
      'Shift-F3': '前を検索',
      'Mod-g': '次を検索',
      'Shift-Mod-g': '前を検索',
      Escape: '検索と置換を閉じる',
      'Mod-Shift-l': '一致する箇所をすべて選択',
      'Mod-Alt-g': '指定した行へ移動',
      'Mod-d': '次の一致箇所を選択に追加',
    },
  },
  {
    title: '元に戻す',
    bindings: historyKeymap,
    names: {
      'Mod-z': '元に戻す',
      'Mod-y': 'やり直し',
      'Ctrl-Shift-z': 'やり直し',
      'Mod-u': '選択の変更を元に戻す',
      'Alt-u': '選択の変更をやり直す',
    },
  },
  {
    title: '折りたたみ',
    bindings: foldKeymap,
    names: {
      'Ctrl-Shift-[': '折りたたむ',
      'Ctrl-Shift-]': '展開する',
      'Ctrl-Alt-[': 'すべて折りたたむ',
      'Ctrl-Alt-]': 'すべて展開する',
    },
  },
  {
    title: '入力補完',
    bindings: completionKeymap,
    names: {
      'Ctrl-Space': '候補を表示',
      Escape: '候補を閉じる',
      ArrowDown: '次の候補',
      ArrowUp: '前の候補',
      PageDown: '1 画面先の候補',
      PageUp: '1 画面前の候補',
      Enter: '候補を確定',
    },
  },
  {
    title: 'エラー表示',
    bindings: lintKeymap,
    names: {
      'Mod-Shift-m': 'エラーの一覧を開く',
      F8: '次のエラーへ移動',
    },
  },
];

/** The key a binding has on `platform` (bindings only for macOS have none). */
function platformKey(binding: KeyBinding, platform: KeyPlatform): string | undefined {
  return binding[platform] ?? binding.key;
}

/** Every binding the editor installs after the console's own, in order of precedence. */
export const EDITOR_BINDINGS: readonly KeyBinding[] = GROUPS.flatMap((g) => g.bindings);

/** One line of the command list: the keys as the user presses them and what they do. */
export interface CommandEntry {
  keys: string;
  name: string;
}

export interface CommandGroup {
  title: string;
  commands: CommandEntry[];
}

const KEY_NAMES: Record<string, string> = {
  ArrowLeft: '←',
  ArrowRight: '→',
  ArrowUp: '↑',
  ArrowDown: '↓',
};
const MODIFIER_ORDER = ['Ctrl', 'Alt', 'Shift'];

/** "Shift-Mod-k" → "Ctrl+Shift+K": modifiers in a fixed order, Mod as Ctrl (this is not macOS). */
export function keyLabel(key: string): string {
  const parts = key.split(/-(?!$)/);
  const last = parts.pop() ?? '';
  const modifiers = parts.map((m) => (m === 'Mod' || m === 'Control' || m === 'c' ? 'Ctrl' : m === 'a' ? 'Alt' : m === 's' ? 'Shift' : m));
  modifiers.sort((a, b) => MODIFIER_ORDER.indexOf(a) - MODIFIER_ORDER.indexOf(b));
  const name = KEY_NAMES[last] ?? (last.length === 1 ? last.toUpperCase() : last);
  return [...modifiers, name].join('+');
}

/**
 * The command list on `platform`: the console's own keys, then each group's bindings with their shift variants,
 * in the order the editor tries them. A key the console's own keys take is left out of the later groups (it
 * never reaches them); a binding without a name is listed under its key alone.
 */
export function commandList(platform: KeyPlatform): CommandGroup[] {
  const own = Object.keys(CONSOLE_NAMES).map((key) => keyLabel(key));
  const groups: CommandGroup[] = [
    { title: 'SQL コンソール', commands: Object.entries(CONSOLE_NAMES).map(([key, name]) => ({ keys: keyLabel(key), name })) },
  ];
  for (const group of GROUPS) {
    const commands: CommandEntry[] = [];
    const add = (key: string, name: string | undefined) => {
      const keys = keyLabel(key);
      if (own.includes(keys) || commands.some((c) => c.keys === keys && c.name === name)) return;
      commands.push({ keys, name: name ?? '' });
    };
    for (const binding of group.bindings) {
      const key = platformKey(binding, platform);
      if (key === undefined) continue;
      if (binding.run) add(key, group.names[key]);
      if (binding.shift) add('Shift-' + key, group.names['Shift-' + key]);
    }
    groups.push({ title: group.title, commands });
  }
  return groups;
}

/** The platform whose keys the editor uses here. */
export function currentKeyPlatform(): KeyPlatform {
  return /Win/.test(navigator.platform) ? 'win' : 'linux';
}
