import {serve, launchBrowser, SimPage, sleep} from './harness.mjs';
const server = await serve();
const browser = await launchBrowser();
try {
  const sim = await SimPage.open(browser, server.url, {beforeLoad: (p) => { p.on('console', m => console.log('console:', m.text())); return p.evaluateOnNewDocument(() => {
    const origOpen = indexedDB.open.bind(indexedDB);
  }); }});
  for (const s of ["e","type:w1","Escape","a","s","Home","Control+q","y","type:prog","Enter"]) { if (s.startsWith('type:')) await sim.type(s.slice(5)); else await sim.press(s); await sleep(100); }
  console.log(await sim.row(14));
  console.log(await sim.page.evaluate(() => { return 'x'; }));
} finally { await browser.close(); await server.close(); }
