// A small icon-only toolbar button with its tooltip. The tooltip text is also the button's accessible name,
// so screen readers (and tests) find the button by what the tooltip says.

import { Button, OverlayTrigger, Tooltip, type OverlayTriggerProps } from 'react-bootstrap';

type Placement = OverlayTriggerProps['placement'];

interface IconButtonProps {
  /** bootstrap-icons class, e.g. "bi-chevron-left" */
  icon: string;
  tooltip: string;
  onClick(): void;
  disabled?: boolean;
  variant?: string;
  placement?: Placement;
}

export default function IconButton({ icon, tooltip, onClick, disabled, variant = 'outline-secondary', placement = 'bottom' }: IconButtonProps) {
  return (
    <OverlayTrigger placement={placement} overlay={<Tooltip>{tooltip}</Tooltip>}>
      {/* A disabled button gets no pointer events; the wrapper still shows the tooltip. */}
      <span className="d-inline-block">
        <Button size="sm" variant={variant} aria-label={tooltip} disabled={disabled} onClick={onClick}>
          <i className={'bi ' + icon} aria-hidden="true" />
        </Button>
      </span>
    </OverlayTrigger>
  );
}
