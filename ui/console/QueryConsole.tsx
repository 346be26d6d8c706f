// The query console window (route /editor/sql): the SQL editor and its result grids go here.

export default function QueryConsole() {
  return (
    <div className="query-console p-3" data-bs-theme="light">
      <h5 className="mb-0">SQL Editor</h5>
    </div>
  );
}
