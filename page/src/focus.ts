// Keyboard focus: one Tab stop for a group of controls, keys that move among them,
// and the focus kept across drawings.

// Only `controls[first]` is in the Tab order (tabindex 0, the others -1). With
// `followFocus`, a control that takes the focus (by a key, a click or a redraw)
// takes that place, so that Tab comes back to where the user left the group.
export function oneTabStop(controls: readonly HTMLElement[], first: number, followFocus: boolean): void {
  controls.forEach((control, index) => {
    control.tabIndex = index === first ? 0 : -1;
    if (!followFocus) return;
    control.addEventListener("focus", () => {
      for (const other of controls) other.tabIndex = other === control ? 0 : -1;
    });
  });
}

// Where a key moves the focus from the control at `index` among `count`.
export type Step = (index: number, count: number) => number;

export function moveFocusByKeys(controls: readonly HTMLElement[], steps: Readonly<Record<string, Step>>): void {
  controls.forEach((control, index) => {
    control.addEventListener("keydown", (event) => {
      const step = steps[event.key];
      if (!step || modified(event)) return;
      event.preventDefault();
      const next = controls[step(index, controls.length)];
      if (next && next !== control) focusShown(next);
    });
  });
}

export function modified(event: KeyboardEvent): boolean {
  return event.altKey || event.ctrlKey || event.metaKey || event.shiftKey;
}

// Focuses `node` with the smallest scroll that shows it, where the browser's own would centre it.
export function focusShown(node: HTMLElement): void {
  node.focus({ preventScroll: true });
  node.scrollIntoView({ block: "nearest", inline: "nearest" });
}

// The controls of one drawing by name. The next drawing names its counterparts alike,
// so that the focus goes over to the one of the same name.
export type Controls = Map<string, HTMLElement>;

// The name of the control that has the focus, among those on screen.
export function focusedName(shown: Controls | null): string | undefined {
  const active = document.activeElement;
  for (const [name, control] of shown ?? []) if (control === active) return name;
  return undefined;
}

// Hands the focus of the control `name` of `shown` to its counterpart in `drawn`, a list
// drawn in its place: the control of the same name, which stands where the old one stood;
// else the one now at its place, or the last one when fewer are left; else `fallback`.
export function passFocus(name: string, shown: Controls, drawn: Controls, fallback: HTMLElement): void {
  const same = drawn.get(name);
  if (same) {
    same.focus({ preventScroll: true });
    return;
  }
  const left = [...drawn.values()];
  focusShown(left[Math.min([...shown.keys()].indexOf(name), left.length - 1)] ?? fallback);
}
