import { invoke } from "./bridge";
import { draw } from "./page";
import { initialState } from "./state";

const app = document.getElementById("app");
const state = initialState(window.location.search);
const firstDrawing = app ? draw(state, app) : Promise.reject(new Error("no #app"));
// The program shows the window on `ready`, also when the first drawing failed.
firstDrawing
  .catch(() => {})
  .then(() => invoke("ready"))
  .catch(() => {});
