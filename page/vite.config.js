import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

// The program embeds the build output as it is: fixed absolute paths, the font as
// its own file, and no inline script (the page's security policy allows none).
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/",
  publicDir: false,
  build: {
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: { input: "settings.html" },
  },
});
