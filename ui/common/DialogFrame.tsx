// The frame every dialog of the program shares: a centred modal with a titled header (an icon before the
// title when given), a close button named "閉じる", the body, and a footer for the dialog's buttons. The
// settings dialogs take the tinted look (a shaded header, no rules between the parts), drawn from the theme's
// colours so that it follows the dark scheme too. A dialog that is a form (Enter submits) passes `onSubmit`.

import type { FormEvent, ReactNode } from 'react';
import { Form, Modal, type ModalProps } from 'react-bootstrap';

interface DialogFrameProps {
  show: boolean;
  onHide(): void;
  onExited?: ModalProps['onExited'];
  title: ReactNode;
  /** bootstrap-icons class of the title's icon with its colour, e.g. "bi-gear text-primary" */
  icon?: string;
  /** the buttons; no footer when absent */
  footer?: ReactNode;
  children: ReactNode;
  size?: ModalProps['size'];
  scrollable?: boolean;
  /** clicking beside the dialog leaves it open (dialogs holding choices the user is making) */
  staticBackdrop?: boolean;
  tinted?: boolean;
  centered?: boolean;
  className?: string;
  dialogClassName?: string;
  bodyClassName?: string;
  testId?: string;
  onSubmit?(event: FormEvent<HTMLFormElement>): void;
}

export default function DialogFrame(props: DialogFrameProps) {
  const { tinted, centered = true } = props;
  const parts = (
    <>
      <Modal.Header closeButton closeLabel="閉じる" className={tinted ? 'bg-body-tertiary border-0' : undefined}>
        <Modal.Title>
          {props.icon && <i className={`bi ${props.icon} me-2`} aria-hidden="true" />}
          {props.title}
        </Modal.Title>
      </Modal.Header>
      <Modal.Body className={props.bodyClassName}>{props.children}</Modal.Body>
      {props.footer !== undefined && (
        <Modal.Footer className={tinted ? 'bg-body border-0 gap-2' : undefined}>{props.footer}</Modal.Footer>
      )}
    </>
  );
  return (
    <Modal
      show={props.show}
      onHide={props.onHide}
      onExited={props.onExited}
      size={props.size}
      centered={centered}
      scrollable={props.scrollable}
      backdrop={props.staticBackdrop ? 'static' : true}
      className={props.className}
      dialogClassName={props.dialogClassName}
      data-testid={props.testId}
    >
      {props.onSubmit ? (
        <Form onSubmit={props.onSubmit} noValidate>
          {parts}
        </Form>
      ) : (
        parts
      )}
    </Modal>
  );
}
