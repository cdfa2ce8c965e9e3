// A page that draws but never reports `ready`, as when the real script fails.
document.getElementById('app').textContent = 'This page never calls ready.';
