// Reports which scripts the page's security policy let run.
let functionRan = false;
try {
  functionRan = new Function('return true')();
} catch {
  functionRan = false;
}
window.pell.invoke('report', { text: JSON.stringify({ inline: window.inlineRan === true, module: true, functionRan }) });
