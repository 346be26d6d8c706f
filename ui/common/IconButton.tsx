// A small icon-only toolbar button with its tooltip. The tooltip text is also the button's accessible name,
// so screen readers (and tests) find the button by what the tooltip says; a shortcut shows below the text
// and is announced as the button's key shortcut.

import { Button } from 'react-bootstrap';
import Hint from './Hint';
import { formatCount } from './formatCount';
import type { OverlayProps } from 'react-bootstrap';

interface IconButtonProps {
  /** bootstrap-icons class, e.g. "bi-chevron-left" */
  icon: string;
  tooltip: string;
  onClick(): void;
  disabled?: boolean;
  variant?: string;
  placement?: OverlayProps['placement'];
  /** the shortcut as shown ("Alt+→") and as announced ("Alt+ArrowRight") */
  keys?: { shown: string; aria: string };
  /** a number shown beside the icon (how many of something), none when absent or 0 */
  count?: number;
}

export default function IconButton({
  icon,
  tooltip,
  onClick,
  disabled,
  variant = 'outline-secondary',
  placement = 'bottom',
  keys,
  count,
}: IconButtonProps) {
  return (
    <Hint text={tooltip} keys={keys?.shown} placement={placement}>
      {/* A disabled button gets no pointer events; the wrapper still shows the tooltip. */}
      <span className="d-inline-block">
        <Button
          size="sm"
          variant={variant}
          aria-label={tooltip}
          aria-keyshortcuts={keys?.aria}
          disabled={disabled}
          onClick={onClick}
        >
          <i className={'bi ' + icon} aria-hidden="true" />
          {count !== undefined && count > 0 && <span className="ms-1">{formatCount(count)}</span>}
        </Button>
      </span>
    </Hint>
  );
}
