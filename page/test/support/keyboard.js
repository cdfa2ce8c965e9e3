// Driving a page with the keyboard alone.

import { settle } from "./browser.js";

// Presses `keys` in turn, each once the page has answered the one before: "Enter" is
// a press, "down:Enter" and "up:Enter" hold and let go.
export async function pressKeys(page, keys) {
  for (const key of keys) {
    const [how, name] = key.includes(":") ? key.split(":") : ["press", key];
    await page.keyboard[how](name);
    await settle(page);
  }
}

// The focused element as a user would name it: a row by its title, a tab by its label
// and " tab", a history entry by its text, anything else by its class.
export const focusedControl = (page) =>
  page.evaluate(() => {
    const node = document.activeElement;
    if (node?.getAttribute("role") === "menuitem") return node.querySelector(".deck-row-title").textContent;
    if (node?.getAttribute("role") === "tab") return `${node.textContent} tab`;
    if (node?.className === "pell-entry") return node.querySelector(".pell-entry-text").textContent;
    return node?.className || node?.tagName;
  });

export const down = (times) => Array(times).fill("ArrowDown");
export const up = (times) => Array(times).fill("ArrowUp");
