// The query console window (route /editor/sql): an SQL editor and one tab per result. A run sends the editor's
// whole text to the core and adds the answer as the newest tab; a failure shows SQLite's message in the editor
// tab instead. While runs are on their way the waiting overlay covers the window and offers to stop them.
//
// Only the active tab's content exists: the editor is created again with the query text when its tab comes
// back, and a result's grid with the result's rows.
//
// The root element says what the console is doing (data-running, data-results, data-active, data-runs-sent,
// data-failure), for whoever drives the window from outside.

import '../style/console.css';
import { lazy, Suspense, useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { Badge, Button, Card, Tab, Tabs } from 'react-bootstrap';
import { invoke } from '../transport';
import { formatCount } from '../sheet/paging';
import LoadingOverlay from '../workspace/LoadingOverlay';
import { completionSchema, SCHEMA_QUERY, type CompletionSchema } from './completionSchema';
import { installConsoleKeys } from './consoleKeys';
import { consoleArgs, isBlankQuery, readAnswer } from './consoleQuery';
import { consoleReducer, initialConsoleState, type ConsoleTab } from './consoleState';
import { writeClipboardText } from './clipboard';
import ConsoleTopBar from './ConsoleTopBar';
import ResultView from './ResultView';

const SqlEditor = lazy(() => import('./SqlEditor'));

/** While the user has asked to stop, the core is asked this often until every run has answered. */
export const STOP_RETRY_MS = 200;

const tabKey = (tab: ConsoleTab) => (tab === 'editor' ? 'editor' : String(tab));

export default function QueryConsole() {
  const [state, dispatch] = useReducer(consoleReducer, initialConsoleState);
  const [schema, setSchema] = useState<CompletionSchema>({});
  // The query text as the editor last reported it: a key pressed right after typing runs what was typed.
  const query = useRef(state.query);

  const edit = useCallback((text: string) => {
    query.current = text;
    dispatch({ type: 'edit', query: text });
  }, []);

  const run = useCallback(() => {
    const text = query.current;
    if (isBlankQuery(text)) return;
    dispatch({ type: 'runStarted' });
    const started = performance.now();
    invoke('invoke_query_console', consoleArgs(text)).then(
      (answer) => dispatch({ type: 'runSucceeded', result: readAnswer(answer), elapsed: Math.round(performance.now() - started) }),
      (error: unknown) => dispatch({ type: 'runFailed', message: String(error) }),
    );
  }, []);

  useEffect(() => installConsoleKeys(run), [run]);

  // The tables and columns offered while typing, read again whenever the window comes to the front: the main
  // window opens and closes sheets meanwhile.
  useEffect(() => {
    const refresh = () =>
      invoke('invoke_query_console', { query: SCHEMA_QUERY }).then(
        (answer) => setSchema(completionSchema(Array.isArray(answer) ? answer : answer.rows)),
        () => {},
      );
    void refresh();
    window.addEventListener('focus', refresh);
    return () => window.removeEventListener('focus', refresh);
  }, []);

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
              <Suspense fallback={<div className="console-editor-loading text-muted">エディタを読み込んでいます...</div>}>
                <SqlEditor value={state.query} onChange={edit} onRun={run} schema={schema} />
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
                  data-testid="run-failure"
                >
                  <i className={'bi me-2 ' + (failure.kind === 'stopped' ? 'bi-stop-circle' : 'bi-exclamation-triangle')} aria-hidden="true" />
                  {failure.kind === 'stopped' ? 'クエリを停止しました' : failure.message}
                </div>
              )}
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
                  <Badge bg="info" className="console-tab-badge ms-1">
                    {formatCount(result.total)}行
                  </Badge>
                </>
              }
            >
              <ResultView result={result} index={i} />
            </Tab>
          ))}
        </Tabs>
      </div>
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
