const view = new URLSearchParams(location.search).get("view");
document.getElementById("app").textContent = view ?? "settings";
