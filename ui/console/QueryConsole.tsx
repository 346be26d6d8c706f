// The query console window (route /editor/sql): the list of tables beside an SQL editor, and one tab per
// result. A run sends the editor's whole text to the core and adds the answer as the newest tab; a failure
// shows its message in the editor tab instead and marks its place in the text. While runs are on their way
// the waiting overlay covers the window and offers to stop them.
//
// Only the active tab's content exists: the editor is created again with the query text when its tab comes
// back, and a result's grid with the result's rows.
//
// The tables are read from the database's schema when the window starts, comes to the front, hears that an
// import began or ended or that the main window's sheets changed, and after each run (the run may have made
// or dropped one); their sheets' names come from the main window (see sheetDirectory).
//
// The root element says what the console is doing (data-running, data-results, data-active, data-runs-sent,
// data-failure), for whoever drives the window from outside.

import '../style/console.css';
import { lazy, Suspense, useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'react';
import { Badge, Button, Card, Tab, Tabs } from 'react-bootstrap';
import { invoke, listen, SqlFailure } from '../transport';
import { formatCount } from '../common/formatCount';
import LoadingOverlay from '../workspace/LoadingOverlay';
import { watchSheetDirectory, type DirectorySheet } from '../workspace/sheetDirectory';
import { buildCatalog, readSchema, sameSchema, SCHEMA_QUERY, type Schema } from './catalog';
import CommandListDialog from './CommandListDialog';
import { placeText } from './consoleFailure';
import { installConsoleKeys } from './consoleKeys';
import { consoleArgs, hasNoColumns, isBlankQuery, outcomeBadge, readAnswer } from './consoleQuery';
import { consoleReducer, initialConsoleState, type ConsoleTab } from './consoleState';
import { writeClipboardText } from './clipboard';
import ConsoleTopBar from './ConsoleTopBar';
import ResultView from './ResultView';
import type { FaultMark, SqlEditorHandle } from './SqlEditor';
import TablePanel from './TablePanel';

const SqlEditor = lazy(() => import('./SqlEditor'));

/** While the user has asked to stop, the core is asked this often until every run has answered. */
export const STOP_RETRY_MS = 200;

const tabKey = (tab: ConsoleTab) => (tab === 'editor' ? 'editor' : String(tab));

export default function QueryConsole() {
  const [state, dispatch] = useReducer(consoleReducer, initialConsoleState);
  const [schema, setSchema] = useState<Schema>(() => new Map());
  const [sheets, setSheets] = useState<DirectorySheet[]>([]);
  const catalog = useMemo(() => buildCatalog(schema, sheets), [schema, sheets]);
  const [panelOpen, setPanelOpen] = useState(true);
  const [commandsShown, setCommandsShown] = useState(false);
  const editor = useRef<SqlEditorHandle>(null);
  // The query text as the editor last reported it: a key pressed right after typing runs what was typed.
  const query = useRef(state.query);

  const edit = useCallback((text: string) => {
    query.current = text;
    dispatch({ type: 'edit', query: text });
  }, []);

  const readTables = useCallback(() => {
    invoke('invoke_query_console', { query: SCHEMA_QUERY }).then(
      (answer) => {
        const read = readSchema(Array.isArray(answer) ? answer : answer.rows);
        // The same tables again keep the list (and the editor's completion) as they are.
        setSchema((known) => (sameSchema(known, read) ? known : read));
      },
      () => {},
    );
  }, []);

  const run = useCallback(() => {
    const text = query.current;
    if (isBlankQuery(text)) return;
    dispatch({ type: 'runStarted' });
    const started = performance.now();
    invoke('invoke_query_console', consoleArgs(text))
      .then(
        (answer) => dispatch({ type: 'runSucceeded', result: readAnswer(answer), elapsed: Math.round(performance.now() - started) }),
        (error: unknown) =>
          dispatch({ type: 'runFailed', message: String(error), query: text, offset: error instanceof SqlFailure ? error.offset : null }),
      )
      .finally(readTables);
  }, [readTables]);

  useEffect(() => installConsoleKeys(run), [run]);

  // The main window opens, closes and renames sheets meanwhile: it tells their names, and each change may
  // have made or dropped a table.
  useEffect(() => {
    readTables();
    const stopWatching = watchSheetDirectory((named) => {
      setSheets(named);
      readTables();
    });
    // A sheet's table appears with its import's first rows and has its last columns when it is complete.
    const stopListening = [listen('emit-first', readTables), listen('emit-open', readTables)];
    window.addEventListener('focus', readTables);
    return () => {
      stopWatching();
      stopListening.forEach((stop) => stop());
      window.removeEventListener('focus', readTables);
    };
  }, [readTables]);

  // Stopping: the core is asked to interrupt until every run has answered. Asking once is not always enough: a
  // run may still wait for the database behind other work, and a later run starts after the first is stopped.
  const stopping = state.stopping && state.runsInFlight > 0;
  useEffect(() => {
    if (!stopping) return;
    let timer = 0;
    let active = true;
    const ask = () => {
      void invoke('invoke_interrupt_query')
        .catch(() => false)
        .then(() => {
          if (active) timer = window.setTimeout(ask, STOP_RETRY_MS);
        });
    };
    ask();
    return () => {
      active = false;
      window.clearTimeout(timer);
    };
  }, [stopping]);

  const blank = isBlankQuery(state.query);
  const running = state.runsInFlight > 0;
  const { failure, results, active } = state;
  // The fault is marked only while the editor holds the text that failed.
  const place = failure?.kind === 'failed' && failure.query === state.query ? failure.place : null;
  const fault = useMemo<FaultMark | null>(
    () => (place && failure?.kind === 'failed' ? { from: place.from, to: place.to, message: failure.message } : null),
    [place, failure],
  );

  return (
    <div
      className="query-console"
      data-bs-theme="light"
      data-running={running}
      data-stopping={state.stopping}
      data-results={results.length}
      data-active={tabKey(active)}
      data-runs-sent={state.runsSent}
      data-failure={failure?.kind ?? ''}
    >
      <ConsoleTopBar
        elapsed={state.elapsed}
        resultCount={results.length}
        running={running}
        blank={blank}
        onRun={run}
        onCopyQuery={() => void writeClipboardText(query.current)}
        onClearResults={() => dispatch({ type: 'clearResults' })}
      />
      <div className="console-area">
        <Tabs
          id="sql-editor-tabs"
          variant="pills"
          activeKey={tabKey(active)}
          onSelect={(key) => key !== null && dispatch({ type: 'choose', tab: key === 'editor' ? 'editor' : Number(key) })}
          mountOnEnter
          unmountOnExit
        >
          <Tab
            eventKey="editor"
            tabClassName="console-tab"
            title={
              <>
                <i className="bi bi-code-slash me-1" aria-hidden="true" />
                SQLエディタ
                {!blank && (
                  <Badge bg="primary" className="console-tab-badge ms-1">
                    編集中
                  </Badge>
                )}
              </>
            }
          >
            <Card className="console-editor border-0 rounded-0">
              <TablePanel
                catalog={catalog}
                open={panelOpen}
                onToggle={() => setPanelOpen(!panelOpen)}
                onInsert={(name) => editor.current?.insert(name)}
              />
              <div className="console-editor-main">
                <Suspense fallback={<div className="console-editor-loading text-muted">エディタを読み込んでいます...</div>}>
                  <SqlEditor
                    value={state.query}
                    onChange={edit}
                    onRun={run}
                    onShowCommands={() => setCommandsShown(true)}
                    catalog={catalog}
                    fault={fault}
                    handleRef={editor}
                  />
                </Suspense>
                {blank && (
                  <div className="console-editor-hint text-muted" aria-hidden="true">
                    <i className="bi bi-code-slash" />
                    <h5>SQLクエリを入力してください</h5>
                    <small>Ctrl+Enter で実行できます</small>
                  </div>
                )}
                {failure && (
                  <div
                    className={'console-run-failure alert mb-0 rounded-0 ' + (failure.kind === 'stopped' ? 'alert-secondary' : 'alert-danger')}
                    role="alert"
                  >
                    <i className={'bi me-2 ' + (failure.kind === 'stopped' ? 'bi-stop-circle' : 'bi-exclamation-triangle')} aria-hidden="true" />
                    <span data-testid="run-failure">{failure.kind === 'stopped' ? 'クエリを停止しました' : failure.text}</span>
                    {failure.kind === 'failed' && failure.place && (
                      <span className="console-run-failure-place ms-2" data-testid="run-failure-place">
                        {placeText(failure.place)}
                      </span>
                    )}
                  </div>
                )}
              </div>
            </Card>
          </Tab>
          {results.map((result, i) => (
            <Tab
              key={i}
              eventKey={String(i)}
              tabClassName="console-tab"
              title={
                <>
                  <i className="bi bi-table me-1" aria-hidden="true" />
                  結果 #{i + 1}
                  {hasNoColumns(result) && result.kind !== null ? (
                    <Badge bg="success" className="console-tab-badge ms-1">
                      {outcomeBadge(result)}
                    </Badge>
                  ) : (
                    <Badge bg="info" className="console-tab-badge ms-1">
                      {formatCount(result.total)}行
                    </Badge>
                  )}
                </>
              }
            >
              <ResultView result={result} index={i} />
            </Tab>
          ))}
        </Tabs>
      </div>
      <CommandListDialog show={commandsShown} onClose={() => setCommandsShown(false)} />
      {running && (
        <LoadingOverlay>
          <Button
            variant="outline-danger"
            size="sm"
            disabled={state.stopping}
            onClick={() => dispatch({ type: 'stopRequested' })}
            data-testid="stop-button"
          >
            <i className="bi bi-stop-fill me-1" aria-hidden="true" />
            {state.stopping ? '停止しています...' : 'クエリを停止'}
          </Button>
        </LoadingOverlay>
      )}
    </div>
  );
}
