// Entry of the UI page: the CSS framework, the icon font (bundled, nothing is loaded from the network),
// the program's own styles, then the routes.
//
// No StrictMode: it runs effects twice in development, and the workspace start-up must ask the core for
// the command-line files exactly once.

import { createRoot } from 'react-dom/client';
import 'bootstrap/dist/css/bootstrap.min.css';
import 'bootstrap-icons/font/bootstrap-icons.css';
import './style/page.css';
import './style/spinner.css';
import './style/overlay.css';
import './style/welcome.css';
import './style/dialog.css';
import App from './App';

createRoot(document.getElementById('root')!).render(<App />);
