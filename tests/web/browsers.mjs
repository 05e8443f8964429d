// The system's browsers that the tests drive; scripts/deps installs them.
export const chromiumPath = process.env.WYRENO_CHROMIUM ?? '/usr/bin/chromium';
export const firefoxPath = process.env.WYRENO_FIREFOX ?? '/usr/bin/firefox-esr';
// WebKitGTK's WebDriver server; the browser it starts is webkit-window.py,
// WebKitGTK in a bare window, run by the system's Python.
export const webkitDriverPath = process.env.WYRENO_WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver';
export const systemPythonPath = '/usr/bin/python3';
