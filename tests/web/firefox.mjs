// Firefox ESR from Debian, driven by puppeteer-core over WebDriver BiDi,
// behind the small part of playwright-core's API that the page tests use:
// contexts with a viewport, and pages that navigate, evaluate, wait for a
// function, press keys ("Shift+KeyS"), use the mouse and change their size.
import puppeteer from 'puppeteer-core';
import { firefoxPath } from './browsers.mjs';

class FirefoxPage {
  constructor(page, viewport) {
    this.inner = page;
    this.viewport = viewport;
    this.mouse = page.mouse;
    this.touchscreen = page.touchscreen;
    const keyboard = page.keyboard;
    this.keyboard = {
      // "Control+Shift+KeyS": the modifiers held around the last key.
      async press(keys) {
        const parts = keys.split('+');
        const key = parts.pop();
        for (const modifier of parts) await keyboard.down(modifier);
        await keyboard.press(key);
        for (const modifier of parts.reverse()) await keyboard.up(modifier);
      },
      down: (key) => keyboard.down(key),
      up: (key) => keyboard.up(key),
    };
  }

  on(event, listener) { this.inner.on(event, listener); }
  goto(url) { return this.inner.goto(url); }
  title() { return this.inner.title(); }
  evaluate(fn, arg) { return this.inner.evaluate(fn, arg); }
  addInitScript(fn) { return this.inner.evaluateOnNewDocument(fn); }
  waitForFunction(fn, arg, options = {}) {
    return this.inner.waitForFunction(fn, { timeout: options.timeout ?? 30_000 }, arg);
  }
  // Another screen or zoom: the device pixel ratio changes, the CSS size stays.
  setDeviceScaleFactor(deviceScaleFactor) {
    this.viewport = { ...this.viewport, deviceScaleFactor };
    return this.inner.setViewport(this.viewport);
  }
  setViewportSize({ width, height }) {
    this.viewport = { ...this.viewport, width, height };
    return this.inner.setViewport(this.viewport);
  }
}

class FirefoxContext {
  constructor(context, options) {
    this.inner = context;
    const { viewport = { width: 1280, height: 720 }, deviceScaleFactor = 1, hasTouch = false } = options;
    this.viewport = { ...viewport, deviceScaleFactor, hasTouch };
  }

  async newPage() {
    const page = await this.inner.newPage();
    await page.setViewport(this.viewport);
    return new FirefoxPage(page, this.viewport);
  }

  close() { return this.inner.close(); }
}

// Headless Firefox with a fresh profile (puppeteer makes a temporary one).
export async function launchFirefox() {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: firefoxPath,
    headless: true,
  });
  return {
    async newContext(options = {}) {
      return new FirefoxContext(await browser.createBrowserContext(), options);
    },
    close: () => browser.close(),
  };
}
