// Calls the bridge in every way the tests look at and reports each outcome.
const outcome = async (command, args) => {
  try {
    return { ok: await window.pell.invoke(command, args) };
  } catch (error) {
    return { error, type: typeof error };
  }
};

const fetched = async (path) => {
  const response = await fetch(path);
  return { status: response.status, type: response.headers.get('content-type'),
           policy: response.headers.get('content-security-policy'), length: (await response.text()).length };
};

const results = {
  search: location.search,
  origin: location.origin,
  echo: await outcome('echo', { a: [1, 'two', null, { c: true }] }),
  ordered: await outcome('echo', { z: 1, a: 2, m: { y: 1, b: 2 } }),
  echoNoArgs: await outcome('echo'),
  echoRaw: await outcome('echo', new Uint8Array([1, 2, 3])),
  state: await outcome('state', {}),
  fail: await outcome('fail', {}),
  silent: await outcome('silent', {}),
  throws: await outcome('throws', {}),
  unknown: await outcome('no_such_command', {}),
  // Names and texts keep their whole length, U+0000 included.
  nulName: await outcome('echo\u0000junk', {}),
  nulBuiltin: await outcome('app:name\u0000', {}),
  nulError: await outcome('reject', { text: 'cut\u0000here' }),
  nulEcho: await outcome('echo', { a: 'x\u0000y' }),
  appName: await outcome('app:name', {}),
  appVersion: await outcome('app:version', {}),
  appIdentifier: await outcome('app:identifier', {}),
  title: await outcome('window:title', {}),
  innerSize: await outcome('window:inner-size', {}),
  maximizable: await outcome('window:is-maximizable', {}),
  primaryMonitor: await outcome('window:primary-monitor', {}),
  granted: await outcome('event:listen', {}),
  refusedShow: await outcome('window:show', {}),
  refusedCreate: await outcome('webview:create-webview-window', {}),
  unknownBuiltin: await outcome('window:fly', {}),
  page: await fetched('/bridge.html'),
  script: await fetched('/assets/bridge.js'),
  missing: await fetched('/missing.html'),
  wrongCase: await fetched('/Bridge.html'),
  opened: window.open('https://example.com/') === null,
};

// A navigation away must be refused: the report still comes from this page.
location.href = 'https://example.com/';
setTimeout(() => {
  results.stayed = location.origin;
  window.pell.invoke('report', { text: JSON.stringify(results) });
}, 300);
