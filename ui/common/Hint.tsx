// A tooltip for one control: shown while the pointer is over it or while it holds keyboard focus, never
// after a click put the focus back on it, and never while `suppressed` (the control's menu is open and the
// tooltip would lie over its first item). A click hides it until the pointer comes back.
//
// The child must take a ref and the mouse and focus handlers (a button, a drop-down toggle, a span around a
// disabled button). `keys` names the shortcut of the control below its text.

import { cloneElement, useEffect, useState, type ReactElement, type ReactNode, type Ref } from 'react';
import { Overlay, Tooltip, type OverlayProps } from 'react-bootstrap';
import { focusCameFromKeyboard, followFocusSource } from './focusSource';

interface HintProps {
  text: ReactNode;
  /** the control's shortcut, shown below the text ("Alt+→") */
  keys?: string;
  placement?: OverlayProps['placement'];
  suppressed?: boolean;
  children: ReactElement<TriggerProps>;
}

interface TriggerProps {
  ref?: Ref<HTMLElement>;
  onMouseEnter?: (e: React.MouseEvent) => void;
  onMouseLeave?: (e: React.MouseEvent) => void;
  onMouseDown?: (e: React.MouseEvent) => void;
  onFocus?: (e: React.FocusEvent) => void;
  onBlur?: (e: React.FocusEvent) => void;
}

export default function Hint({ text, keys, placement = 'bottom', suppressed = false, children }: HintProps) {
  const [hovered, setHovered] = useState(false);
  const [keyboardFocus, setKeyboardFocus] = useState(false);
  const [target, setTarget] = useState<HTMLElement | null>(null);
  // The child's own ref and handlers, called beside the tooltip's: each render clones the child afresh.
  const own = children.props;

  useEffect(followFocusSource, []);

  const trigger = cloneElement(children, {
    ref: (node: HTMLElement | null) => {
      setTarget(node);
      setRef(own.ref, node);
    },
    onMouseEnter: (e: React.MouseEvent) => {
      setHovered(true);
      own.onMouseEnter?.(e);
    },
    onMouseLeave: (e: React.MouseEvent) => {
      setHovered(false);
      own.onMouseLeave?.(e);
    },
    onMouseDown: (e: React.MouseEvent) => {
      setHovered(false);
      setKeyboardFocus(false);
      own.onMouseDown?.(e);
    },
    onFocus: (e: React.FocusEvent) => {
      setKeyboardFocus(focusCameFromKeyboard());
      own.onFocus?.(e);
    },
    onBlur: (e: React.FocusEvent) => {
      // Focus moving between elements inside the control keeps it.
      if (!(e.relatedTarget instanceof Node && e.currentTarget.contains(e.relatedTarget))) setKeyboardFocus(false);
      own.onBlur?.(e);
    },
  });

  const show = (hovered || keyboardFocus) && !suppressed && target !== null;
  return (
    <>
      {trigger}
      <Overlay target={target} show={show} placement={placement}>
        {(props) => (
          <Tooltip {...props}>
            {text}
            {keys && <kbd className="hint-keys">{keys}</kbd>}
          </Tooltip>
        )}
      </Overlay>
    </>
  );
}

/** Hands `node` to a ref of either kind, as React would. */
function setRef<T>(ref: Ref<T> | undefined, node: T | null): void {
  if (typeof ref === 'function') ref(node);
  else if (ref) (ref as { current: T | null }).current = node;
}
