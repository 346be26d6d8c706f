// The frame every notice in the corner shares (loading, export and failure notices): a status for whoever
// reads the page, an icon, a title, optionally the file it concerns beside the title, a close button and a body.

import type { ReactNode } from 'react';
import { Toast } from 'react-bootstrap';

export default function NoticeToast(props: {
  status: string;
  className: string;
  title: string;
  icon?: ReactNode;
  // Shown after the title in one line, cut with its full text as the tooltip.
  name?: string;
  table?: string;
  bodyClassName?: string;
  bodyTitle?: string;
  onClose: () => void;
  children?: ReactNode;
}) {
  return (
    <Toast className={props.className} onClose={props.onClose} data-table={props.table} data-status={props.status}>
      <Toast.Header closeLabel="閉じる">
        {props.icon}
        <strong className={props.name === undefined ? 'me-auto' : 'me-2'}>{props.title}</strong>
        {props.name !== undefined && (
          <span className="loading-toast-name me-auto" title={props.name}>
            {props.name}
          </span>
        )}
      </Toast.Header>
      {props.children !== undefined && (
        <Toast.Body className={props.bodyClassName} title={props.bodyTitle}>
          {props.children}
        </Toast.Body>
      )}
    </Toast>
  );
}
