#!/usr/bin/env python3
"""The WebKitGTK browser that WebKitWebDriver drives in the browser tests.

Each window holds its web view and nothing else, so that a page can be as
small as a test makes it: MiniBrowser's toolbar keeps its window about 450
pixels wide. Its data lives in memory only, so every run starts afresh."""
import gi

gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import Gtk, WebKit2  # noqa: E402


def new_window(_session, context):
    view = WebKit2.WebView(web_context=context, is_controlled_by_automation=True)
    window = Gtk.Window()
    window.add(view)
    view.connect('close', lambda _view: window.destroy())
    window.show_all()
    return view


def automation_started(context, session):
    info = WebKit2.ApplicationInfo()
    info.set_name('wyreno-webkit-window')
    info.set_version(WebKit2.get_major_version(), WebKit2.get_minor_version(),
                     WebKit2.get_micro_version())
    session.set_application_info(info)
    session.connect('create-web-view', new_window, context)


def main():
    context = WebKit2.WebContext.new_with_website_data_manager(
        WebKit2.WebsiteDataManager.new_ephemeral())
    context.set_automation_allowed(True)
    context.connect('automation-started', automation_started)
    Gtk.main()


if __name__ == '__main__':
    main()
