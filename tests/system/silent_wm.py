#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A tiny window manager that lists _NET_REQUEST_FRAME_EXTENTS among what it supports and never answers
it, as fluxbox does for a window not yet mapped: it writes a window's frame (_NET_FRAME_EXTENTS) only as
it frames the window. Otherwise it behaves as the window managers of Debian's desktops do in what the
game meets: a title bar and borders around each window, new windows in front and active, windows below
(_NET_WM_STATE_BELOW) behind the others, maximised windows (asked for before they are mapped) over the
whole screen, _NET_ACTIVE_WINDOW honoured, and the focus given back to the topmost window when one
goes: offered with WM_TAKE_FOCUS to one that does not take it itself.

It counts the frame requests it left unanswered on its check window (_SILENT_WM_UNANSWERED), so a test
can see that it was asked.

    silent_wm.py        (on $DISPLAY, until it is ended)"""

import signal
import sys

from Xlib import X, Xatom, display as xdisplay
from Xlib.error import XError
from Xlib.protocol import event as xevent

LEFT, RIGHT, TOP, BOTTOM = 2, 2, 22, 2
STATIC_GRAVITY = 10


class SilentWM:
    def __init__(self):
        self.d = xdisplay.Display()
        self.d.set_error_handler(lambda error, request: None)
        self.screen = self.d.screen()
        self.root = self.screen.root
        self.atom = self.d.intern_atom
        self.clients = {}  # client id -> frame
        self.stack = []  # client ids, bottom first
        self.unanswered = 0
        self.root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.sync()
        self.check = self.root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent)
        supported = ["_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS",
                     "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_WM_STATE",
                     "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_BELOW",
                     "_NET_WM_STATE_SKIP_TASKBAR"]
        self.root.change_property(self.atom("_NET_SUPPORTED"), Xatom.ATOM, 32, [self.atom(a) for a in supported])
        self.check.change_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"), 8, b"silent")
        self.count()
        for window in (self.check, self.root):
            window.change_property(self.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW, 32, [self.check.id])
        self.publish()

    def count(self):
        self.check.change_property(self.atom("_SILENT_WM_UNANSWERED"), Xatom.CARDINAL, 32, [self.unanswered])

    def names(self, window, name):
        try:
            prop = window.get_full_property(self.atom(name), Xatom.ATOM)
            return {self.d.get_atom_name(a) for a in prop.value} if prop else set()
        except XError:
            return set()

    def publish(self):
        self.root.change_property(self.atom("_NET_CLIENT_LIST"), Xatom.WINDOW, 32, sorted(self.clients))
        self.root.change_property(self.atom("_NET_CLIENT_LIST_STACKING"), Xatom.WINDOW, 32, list(self.stack))

    def window(self, wid):
        return self.d.create_resource_object("window", wid)

    # -- stacking and focus

    def restack(self):
        below = [c for c in self.stack if "_NET_WM_STATE_BELOW" in self.names(self.window(c), "_NET_WM_STATE")]
        self.stack = below + [c for c in self.stack if c not in below]
        for client in self.stack:
            self.clients[client].configure(stack_mode=X.Above)
        self.publish()

    def raise_client(self, client):
        self.stack.remove(client)
        self.stack.append(client)
        self.restack()

    def focus(self, client):
        window = self.window(client)
        hints = window.get_wm_hints()
        takes = hints is None or not (hints.flags & 1) or hints.input
        if takes:
            window.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        else:
            self.check.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        protocols = window.get_wm_protocols() or []
        if self.atom("WM_TAKE_FOCUS") in protocols:
            window.send_event(xevent.ClientMessage(window=window, client_type=self.atom("WM_PROTOCOLS"),
                                                   data=(32, [self.atom("WM_TAKE_FOCUS"), X.CurrentTime, 0, 0, 0])))
        self.root.change_property(self.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW, 32, [client])

    def focus_top(self):
        if self.stack:
            self.focus(self.stack[-1])
        else:
            self.root.change_property(self.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW, 32, [X.NONE])
            self.root.set_input_focus(X.PointerRoot, X.CurrentTime)

    # -- managing

    def manage(self, window):
        geometry = window.get_geometry()
        x, y, w, h = geometry.x, geometry.y, geometry.width, geometry.height
        states = self.names(window, "_NET_WM_STATE")
        if {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= states:
            fx, fy = 0, 0
            w, h = self.screen.width_in_pixels - LEFT - RIGHT, self.screen.height_in_pixels - TOP - BOTTOM
            window.configure(width=w, height=h)
        else:
            hints = window.get_wm_normal_hints()
            static = hints is not None and (hints.flags & 512) and hints.win_gravity == STATIC_GRAVITY
            fx, fy = (x - LEFT, y - TOP) if static else (x, y)
        frame = self.root.create_window(fx, fy, w + LEFT + RIGHT, h + TOP + BOTTOM, 0, X.CopyFromParent,
                                        background_pixel=0x808080,
                                        event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        window.change_save_set(X.SetModeInsert)
        window.reparent(frame, LEFT, TOP)
        window.change_property(self.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL, 32, [LEFT, RIGHT, TOP, BOTTOM])
        window.change_property(self.atom("WM_STATE"), self.atom("WM_STATE"), 32, [1, X.NONE])
        self.clients[window.id] = frame
        self.stack.append(window.id)
        window.map()
        frame.map()
        self.restack()
        self.focus(window.id)

    def unmanage(self, client, destroyed):
        frame = self.clients.pop(client)
        self.stack.remove(client)
        if not destroyed:
            window = self.window(client)
            window.delete_property(self.atom("WM_STATE"))
            geometry = frame.get_geometry()
            window.reparent(self.root, geometry.x + LEFT, geometry.y + TOP)
            window.change_save_set(X.SetModeDelete)
        frame.destroy()
        self.publish()
        self.focus_top()

    def configure(self, e):
        frame = self.clients.get(e.window.id)
        values = {}
        if e.value_mask & X.CWWidth:
            values["width"] = e.width
        if e.value_mask & X.CWHeight:
            values["height"] = e.height
        if frame is None:
            if e.value_mask & X.CWX:
                values["x"] = e.x
            if e.value_mask & X.CWY:
                values["y"] = e.y
            if values:
                e.window.configure(**values)
            return
        if values:
            e.window.configure(**values)
        frame_values = {}
        if e.value_mask & X.CWX:
            frame_values["x"] = e.x - LEFT
        if e.value_mask & X.CWY:
            frame_values["y"] = e.y - TOP
        if "width" in values:
            frame_values["width"] = values["width"] + LEFT + RIGHT
        if "height" in values:
            frame_values["height"] = values["height"] + TOP + BOTTOM
        if frame_values:
            frame.configure(**frame_values)
        if e.value_mask & X.CWStackMode and e.stack_mode == X.Above:
            self.raise_client(e.window.id)

    def message(self, e):
        name = self.d.get_atom_name(e.client_type)
        if name == "_NET_REQUEST_FRAME_EXTENTS":
            self.unanswered += 1
            self.count()
        elif name == "_NET_ACTIVE_WINDOW" and e.window.id in self.clients:
            self.raise_client(e.window.id)
            self.focus(e.window.id)

    def run(self):
        while True:
            e = self.d.next_event()
            try:
                if e.type == X.MapRequest:
                    if e.window.id in self.clients:
                        self.raise_client(e.window.id)
                    else:
                        self.manage(e.window)
                elif e.type == X.ConfigureRequest:
                    self.configure(e)
                elif e.type == X.UnmapNotify and e.window.id in self.clients and e.event.id != self.root.id:
                    self.unmanage(e.window.id, destroyed=False)
                elif e.type == X.DestroyNotify and e.window.id in self.clients:
                    self.unmanage(e.window.id, destroyed=True)
                elif e.type == X.ClientMessage:
                    self.message(e)
                self.d.flush()
            except XError:
                continue


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    SilentWM().run()
