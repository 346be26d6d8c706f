// Whether the element that just got the focus was reached with the keyboard. A tooltip opens on keyboard
// focus only: focus that comes back to a button after a click, a chosen menu item or a closed dialog says
// nothing new to the user and would leave a tooltip standing over the grid.
//
// Focus counts as keyboard focus when the last thing the user did before it was pressing Tab or an arrow key
// (moving along the tabs); a click, a touch or any other key (Enter in a dialog, Escape in a menu) ends that.

const MOVING_KEYS = new Set(['Tab', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End']);

let lastWasMovingKey = false;
let watching = false;

function watch() {
  if (watching || typeof window === 'undefined') return;
  watching = true;
  window.addEventListener('keydown', (e) => (lastWasMovingKey = MOVING_KEYS.has(e.key)), true);
  const pointer = () => (lastWasMovingKey = false);
  window.addEventListener('mousedown', pointer, true);
  window.addEventListener('pointerdown', pointer, true);
  window.addEventListener('touchstart', pointer, true);
}

/** Starts following the user's keys and clicks (once per page; later calls do nothing). */
export function followFocusSource(): void {
  watch();
}

/** Whether the focus that is arriving now was moved there with the keyboard. */
export function focusCameFromKeyboard(): boolean {
  return lastWasMovingKey;
}
