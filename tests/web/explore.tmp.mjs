import {serve, launchBrowser, SimPage, sleep} from './harness.mjs';
const server = await serve();
const browser = await launchBrowser();
const steps = JSON.parse(process.argv[2]);
try {
  const sim = await SimPage.open(browser, server.url);
  sim.page.on('console', m => console.log('console:', m.text()));
  for (const s of steps) {
    if (s.startsWith('type:')) await sim.type(s.slice(5)); else if (s.startsWith('shot:')) { await sleep(200); await sim.screenshot(s.slice(5)); } else await sim.press(s);
    await sleep(150);
  }
  console.log((await sim.rows()).map((r, i) => String(i + 1).padStart(2) + '|' + r).join('\n'));
  console.log('errors', sim.errors);
} finally { await browser.close(); await server.close(); }
