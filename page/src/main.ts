import { invoke } from "./bridge";
import { draw } from "./page";
import { initialState } from "./state";

const app = document.getElementById("app");
const state = initialState(window.location.search);
const firstDrawing = app ? draw(state, app) : Promise.reject(new Error("no #app"));
// The program shows the window on `ready`, also when the first drawing failed. The
// drawing is laid out first, so that the window's first paint already holds it.
firstDrawing
  .catch(() => {})
  .then(() => {
    app?.getBoundingClientRect();
    return invoke("ready");
  })
  .catch(() => {});
