// Shown in the waiting overlay while a statement of the query console holds the database: the wait is the
// console's, and the user may stop that statement from here, as from the console. The stop is asked for once:
// the core keeps the request until the statement ends, and the console's window says it was stopped.

import { useState } from 'react';
import { Button } from 'react-bootstrap';
import { invoke } from '../transport';
import { useConsoleQueryHolding } from './consoleQueryWatch';

export default function ConsoleQueryWait() {
  // Gone while nothing holds the database, so the next statement (the console may run another after this
  // one) starts with a stop not yet asked for.
  return useConsoleQueryHolding() ? <StopNotice /> : null;
}

function StopNotice() {
  const [stopping, setStopping] = useState(false);
  const stop = () => {
    setStopping(true);
    invoke('invoke_interrupt_query').catch(() => setStopping(false));
  };
  return (
    <div className="console-query-wait" data-testid="console-query-wait">
      <p className="text-muted mb-2">SQL コンソールのクエリが実行中です。終わるまでお待ちください。</p>
      <Button variant="outline-danger" size="sm" disabled={stopping} onClick={stop} data-testid="console-stop-button">
        <i className="bi bi-stop-fill me-1" aria-hidden="true" />
        {stopping ? '停止しています...' : 'クエリを停止'}
      </Button>
    </div>
  );
}
