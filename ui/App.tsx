// The page's two routes: the workspace of the main window and the query console of the console window; in a
// browser, beside them, the page's own file dialog and uploads.

import { BrowserRouter, Navigate, Route, Routes } from 'react-router';
import BrowserServices from './browser/BrowserServices';
import QueryConsole from './console/QueryConsole';
import WorkspaceRoot from './workspace/WorkspaceRoot';

export default function App() {
  return (
    <BrowserRouter>
      <Routes>
        <Route path="/" element={<WorkspaceRoot />} />
        <Route path="/editor/sql" element={<QueryConsole />} />
        {/* e.g. /index.html when a web view loads the page by its file name */}
        <Route path="*" element={<Navigate to="/" replace />} />
      </Routes>
      <BrowserServices />
    </BrowserRouter>
  );
}
