import { launchBrowser, serveSite } from '../harness.mjs';
const site = await serveSite(process.argv[2]);
const browser = await launchBrowser();
const rows = [];
for (let i = 0; i < 9; ++i) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 1000 } });
  const page = await context.newPage();
  await page.addInitScript(() => {
    const marks = window.marks = {};
    const d = Object.getOwnPropertyDescriptor(Document.prototype, 'title');
    Object.defineProperty(document, 'title', { configurable: true, get() { return d.get.call(this); },
      set(v) { if (!marks.title && v.endsWith('%')) marks.title = performance.now(); d.set.call(this, v); } });
    const inst = WebAssembly.instantiate;
    WebAssembly.instantiate = function (...a) { marks.instStart = performance.now(); return inst.apply(this, a).then((r) => { marks.instEnd = performance.now(); return r; }); };
    const gc = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (...a) { marks.open = performance.now(); return gc.apply(this, a); };
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...a) { marks.putStart ??= performance.now(); const r = put.apply(this, a); marks.putEnd ??= performance.now(); return r; };
    document.addEventListener('DOMContentLoaded', () => { marks.dcl = performance.now(); });
  });
  await page.goto(site.url);
  await page.waitForFunction(() => window.marks.title > 0);
  const r = await page.evaluate(() => ({ ...window.marks, js: performance.getEntriesByName(new URL('wyreno.js', location).href)[0]?.responseEnd, wasm: performance.getEntriesByName(new URL('wyreno.wasm', location).href)[0]?.responseEnd }));
  rows.push(r);
  await context.close();
}
const keys = Object.keys(rows[0]);
for (const k of keys) { const v = rows.map(r => r[k]).sort((a, b) => a - b); console.log(k.padEnd(10), v[4].toFixed(1)); }
await browser.close(); await site.stop();
