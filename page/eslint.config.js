import js from "@eslint/js";
import { defineConfig } from "eslint/config";
import globals from "globals";
import tseslint from "typescript-eslint";

// Rules that find faults; the layout is Prettier's, so none here has an opinion on it.
export default defineConfig(
  { ignores: ["dist/", "node_modules/"] },
  js.configs.recommended,
  {
    rules: {
      eqeqeq: "error",
      "no-implicit-coercion": "error",
    },
  },
  {
    // The page's script, checked with its types: a dropped promise is the usual way for it to go wrong.
    files: ["src/**/*.ts"],
    extends: [tseslint.configs.recommendedTypeChecked],
    languageOptions: {
      globals: globals.browser,
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    rules: {
      // A new view or line kind must be handled wherever the page switches on one.
      "@typescript-eslint/switch-exhaustiveness-check": "error",
    },
  },
  {
    // Node scripts; the tests also hand functions to the page, which run in the browser.
    files: ["test/**/*.js", "*.js"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
