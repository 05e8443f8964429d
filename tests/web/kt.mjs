import { launchBrowser, serveSite, watchedPage } from '/work/wt10/tests/web/harness.mjs';
const site = await serveSite();
const browser = await launchBrowser();
const w = await watchedPage(browser, { viewport: { width: 1000, height: 1000 } });
const { page } = w;
page.on('console', m => console.log('console', m.type(), m.text()));
await page.goto(site.url);
await page.waitForFunction(() => document.title.includes('%'), null, {timeout: 5000});
const r = await page.evaluate(async () => {
  const desc = Object.getOwnPropertyDescriptor(Document.prototype, 'title');
  let setAt = 0;
  Object.defineProperty(document, 'title', { configurable: true, get() { return desc.get.call(this); }, set(v) { setAt = performance.now(); desc.set.call(this, v); } });
  const out = [];
  for (let i = 0; i < 41; ++i) {
    const t0 = performance.now();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: String(i % 2 + 1), code: 'Digit' + (i % 2 + 1) }));
    out.push(setAt - t0);
  }
  out.sort((a, b) => a - b);
  return out[20];
});
console.log('key-to-title median ms', r, await page.title(), w.problems);
await browser.close(); await site.stop();
