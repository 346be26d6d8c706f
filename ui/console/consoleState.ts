// The state of the query console and every change to it, computed from the latest state: the query text,
// the results in the order their answers came, the active tab, the runs on their way, the elapsed time of
// the last successful run, the message of the last failed one, and whether the user asked to stop.

import { failureText, faultPlace, INTERRUPTED_MESSAGE, type FaultPlace } from './consoleFailure';
import type { QueryResult } from './consoleQuery';

/** The editor tab, or the position of one result. */
export type ConsoleTab = 'editor' | number;

/** What the editor tab says about the last run that did not give a result. */
export type RunFailure =
  | {
      kind: 'failed';
      /** SQLite's message (or the transport's) as it came */
      message: string;
      /** what the user reads: Japanese, the message in parentheses */
      text: string;
      /** where in `query` the fault lies, when SQLite says */
      place: FaultPlace | null;
      /** the text that was run */
      query: string;
    }
  | { kind: 'stopped' };

export interface ConsoleState {
  query: string;
  results: QueryResult[];
  active: ConsoleTab;
  /** runs sent and not answered yet; while above 0 the waiting overlay covers the window */
  runsInFlight: number;
  /** milliseconds from sending the last successful run to its answer; 0 before the first (and after clearing) */
  elapsed: number;
  /** shown in the editor tab until the next run starts */
  failure: RunFailure | null;
  /** the user asked to stop the runs on their way */
  stopping: boolean;
  /** runs sent since the window opened */
  runsSent: number;
}

export type ConsoleAction =
  | { type: 'edit'; query: string }
  | { type: 'runStarted' }
  | { type: 'runSucceeded'; result: QueryResult; elapsed: number }
  /** `offset`: where the core placed the fault in `query` (bytes of its UTF-8 form), if it did */
  | { type: 'runFailed'; message: string; query: string; offset?: number | null }
  | { type: 'stopRequested' }
  | { type: 'clearResults' }
  | { type: 'choose'; tab: ConsoleTab };

export const initialConsoleState: ConsoleState = {
  query: '',
  results: [],
  active: 'editor',
  runsInFlight: 0,
  elapsed: 0,
  failure: null,
  stopping: false,
  runsSent: 0,
};

/** A run ends: when it was the last one on its way, a stop request has been carried out. */
function runEnded(state: ConsoleState): Pick<ConsoleState, 'runsInFlight' | 'stopping'> {
  const runsInFlight = Math.max(0, state.runsInFlight - 1);
  return { runsInFlight, stopping: state.stopping && runsInFlight > 0 };
}

export function consoleReducer(state: ConsoleState, action: ConsoleAction): ConsoleState {
  switch (action.type) {
    case 'edit':
      return { ...state, query: action.query };
    case 'runStarted':
      return { ...state, runsInFlight: state.runsInFlight + 1, runsSent: state.runsSent + 1, failure: null };
    case 'runSucceeded': {
      const results = [...state.results, action.result];
      return { ...state, ...runEnded(state), results, active: results.length - 1, elapsed: action.elapsed };
    }
    case 'runFailed': {
      // The message is shown in the editor tab, so that tab comes to the front; the result tabs and the elapsed
      // time stay as they were. A stopped run says so instead of SQLite's "interrupted", whichever window the
      // user stopped it from.
      const { message, query } = action;
      const failure: RunFailure =
        message === INTERRUPTED_MESSAGE
          ? { kind: 'stopped' }
          : { kind: 'failed', message, text: failureText(message), place: faultPlace(query, message, action.offset ?? null), query };
      return { ...state, ...runEnded(state), failure, active: 'editor' };
    }
    case 'stopRequested':
      return state.runsInFlight > 0 ? { ...state, stopping: true } : state;
    case 'clearResults':
      return { ...state, results: [], active: 'editor', elapsed: 0 };
    case 'choose':
      if (action.tab !== 'editor' && !(action.tab >= 0 && action.tab < state.results.length)) return state;
      return { ...state, active: action.tab };
  }
}
