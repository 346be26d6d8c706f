// The SQL editor's own texts in Japanese: CodeMirror asks for every text it shows or announces (the search
// and replace panel and its buttons, go to line, folding, the completion list, the error list) through its
// phrases, keyed by the English text. The keys are those the library's packages ask for; the editor's tests
// check that each text of the search panel is one of them.

import { EditorState } from '@uiw/react-codemirror';

export const JAPANESE_PHRASES: Readonly<Record<string, string>> = {
  // @codemirror/search: the search and replace panel, go to line
  Find: '検索',
  Replace: '置換',
  next: '次へ',
  previous: '前へ',
  all: 'すべて選択',
  'match case': '大文字と小文字を区別',
  regexp: '正規表現',
  'by word': '単語単位',
  replace: '置換',
  'replace all': 'すべて置換',
  close: '閉じる',
  'current match': '現在の一致箇所',
  'on line': '行',
  'replaced match on line $': '$ 行目の一致箇所を置換しました',
  'replaced $ matches': '$ 箇所を置換しました',
  'Go to line': '移動先の行',
  go: '移動',
  // @codemirror/language: folding
  'Folded lines': '折りたたんだ行',
  'Unfolded lines': '展開した行',
  to: '～',
  'folded code': '折りたたまれたコード',
  unfold: '展開',
  'Fold line': '行を折りたたむ',
  'Unfold line': '行を展開',
  // @codemirror/autocomplete: the list of completions
  Completions: '入力候補',
  // @codemirror/lint: the error marks and their list
  Diagnostics: 'エラー',
  'No diagnostics': 'エラーはありません',
  // @codemirror/commands, @codemirror/view
  'Selection deleted': '選択範囲を削除しました',
  'Control character': '制御文字',
};

export const japanesePhrases = EditorState.phrases.of(JAPANESE_PHRASES);
