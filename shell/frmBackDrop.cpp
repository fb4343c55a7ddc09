// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmBackDrop.h"

#include "Twips.h"
#include "WindowHints.h"

#include <QGuiApplication>
#include <QScreen>

#if defined(PIPWICK_HAVE_XCB) && defined(QT_FEATURE_xcb) && QT_FEATURE_xcb == 1
#include <cstdlib>
#include <xcb/xcb.h>
#define PIPWICK_SERVER_PAINTS 1
#endif

namespace {
// The backdrop is one flat colour over the whole screen. On X11 the display server fills the window
// with it by itself, so the program keeps no screen-sized picture of it (five megabytes and more).
// Elsewhere, or where the server cannot give the colour a pixel, the toolkit paints it as any window.
void letServerPaint(QWidget *window)
{
#ifdef PIPWICK_SERVER_PAINTS
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    // A pixel value means a colour only in the window's own visual: 0xRRGGBB is something else at 16
    // bits a pixel or with a palette. The server works the pixel out from the window's colour map.
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes)
        return;
    const xcb_colormap_t colormap = attributes->colormap;
    std::free(attributes);
    const QColor colour = window->palette().color(QPalette::Window);
    xcb_alloc_color_reply_t *allocated =
        xcb_alloc_color_reply(connection,
                              xcb_alloc_color(connection, colormap, quint16(colour.red() * 257),
                                              quint16(colour.green() * 257), quint16(colour.blue() * 257)),
                              nullptr);
    if (!allocated)
        return;
    const quint32 pixel = allocated->pixel;
    std::free(allocated);
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(connection);
    // Nothing to paint: the toolkit then never makes its picture of the window.
    window->setUpdatesEnabled(false);
#else
    Q_UNUSED(window);
#endif
}
} // namespace

frmBackDrop::frmBackDrop(const Services &services) : Form(QStringLiteral("frmBackDrop"), services)
{}

WindowRole frmBackDrop::windowRole() const
{
    // A title bar without any button: the user can neither move, resize nor close it. It is the
    // program's taskbar entry while the menu is up. Disabled is not enough under a window manager,
    // which raises and focuses a window it is clicked on: kept below the game's other windows and never
    // taking the focus, a click on it leaves the window in front as it was, keys and all.
    WindowRole role;
    role.inTaskbar = true;
    role.ground = true;
    return role;
}

void frmBackDrop::buildControls(QWidget *window)
{
    window->setWindowTitle(QStringLiteral("Pipwick"));
    window->resize(twipsSize(4680, 3195));
    window->setEnabled(false);
}

void frmBackDrop::showFirstTime(QWidget *window)
{
    // Cover the screen, title bar included, even where the window manager does not resize a window that
    // the user may not resize, or where none runs. Window managers answer with the restored frame only;
    // a maximised one keeps the title bar and drops the borders, whose width the bottom edge tells.
    // The backdrop has no restore button, so its restored size is never seen.
    if (QScreen *screen = window->screen()) {
        const QMargins frame = WindowHints::frameMargins(window);
        const int titleBar = qMax(0, frame.top() - frame.bottom());
        window->setGeometry(screen->availableGeometry().adjusted(0, titleBar, 0, 0));
    }
    letServerPaint(window);
    window->showMaximized();
}
