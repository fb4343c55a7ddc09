// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHints.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#if defined(PIPWICK_HAVE_XCB) && defined(QT_FEATURE_xcb) && QT_FEATURE_xcb == 1
#include <QAbstractNativeEventFilter>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#define PIPWICK_X11_HINTS 1
#endif

namespace WindowHints {

namespace {

// The ground window, while it exists.
QPointer<QWidget> s_ground;
std::function<void()> s_groundOffered;
// Whether the window manager has maximised the ground window, and whether it has taken it out of that
// state since.
enum class GroundState { NeverMaximised, Maximised, Lost };
GroundState s_groundState = GroundState::NeverMaximised;
// Asking for it maximised again, and how many times since it was taken out of that state.
QPointer<QTimer> s_groundTimer;
int s_groundAsks = 0;
// The frame last told for each kind of window (the toolkit's window type) and for any, and the windows
// whose frame is awaited, with what each told last.
QHash<int, QMargins> s_frames;
QMargins s_lastFrame;
struct FrameWatch
{
    QPointer<QWidget> window;
    std::function<void(const QMargins &)> known;
    std::optional<QMargins> told;
};
std::vector<FrameWatch> s_frameWatches;

#ifdef PIPWICK_X11_HINTS
// Takes note of a frame the window manager told, and passes it on.
void frameTold(QWidget *window, const QMargins &frame)
{
    const auto watch = std::find_if(s_frameWatches.begin(), s_frameWatches.end(),
                                    [window](const FrameWatch &w) { return w.window == window; });
    if (watch == s_frameWatches.end() || watch->told == frame)
        return;
    watch->told = frame;
    // A maximised window's frame has no borders: no guess for the next window's.
    if (!(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        s_frames.insert(window->windowType(), frame);
        s_lastFrame = frame;
    }
    // After the event that told it: the toolkit may be in the middle of its own handling.
    QTimer::singleShot(0, window, [window, frame] {
        for (FrameWatch &w : s_frameWatches)
            if (w.window == window && w.known) {
                w.known(frame);
                return;
            }
    });
}
#endif

// The window to activate once the server has said what time it is, and the one asked for since, until
// the window manager calls it active.
QPointer<QWidget> s_activating;
QPointer<QWidget> s_awaitingActive;

#ifdef PIPWICK_X11_HINTS

// The Motif window manager hints: which functions the frame offers and which decorations it draws.
// The toolkit writes them from its window flags, but leaves every function on for a window without
// buttons, and some window managers read nothing else for moves and resizes.
namespace Motif {
constexpr quint32 Functions = 1, Decorations = 2;
constexpr quint32 FuncResize = 2, FuncMove = 4, FuncMaximise = 16, FuncClose = 32;
constexpr quint32 DecorBorder = 2, DecorResizeHandle = 4, DecorTitle = 8, DecorMenu = 16, DecorMaximise = 64;
} // namespace Motif

struct Reply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using ReplyPtr = std::unique_ptr<T, Reply>;

struct X11
{
    xcb_connection_t *connection;
    xcb_window_t window;
    xcb_window_t root;

    xcb_atom_t atom(const char *name) const
    {
        // Each is asked of the server once: an atom lasts as long as the server.
        static QHash<QByteArray, xcb_atom_t> known;
        const QByteArray key(name);
        if (const auto found = known.constFind(key); found != known.constEnd())
            return *found;
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<quint16>(key.size()), name);
        ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        if (!reply)
            return XCB_ATOM_NONE;
        known.insert(key, reply->atom);
        return reply->atom;
    }

    std::vector<quint32> property(xcb_window_t of, xcb_atom_t name, xcb_atom_t type) const
    {
        ReplyPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, of, name, type, 0, 1024), nullptr));
        if (!reply || reply->format != 32 || reply->type != type)
            return {};
        const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        return std::vector<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }

    void setProperty(xcb_atom_t name, xcb_atom_t type, const std::vector<quint32> &values) const
    {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, name, type, 32,
                            static_cast<quint32>(values.size()), values.data());
    }

    // A window manager runs (its check window names itself) and says it supports the hint.
    bool managerSupports(const char *hint) const
    {
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        const std::vector<quint32> managers = property(root, check, XCB_ATOM_WINDOW);
        if (managers.empty() || property(managers.front(), check, XCB_ATOM_WINDOW) != managers)
            return false;
        const std::vector<quint32> supported = property(root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
        return std::find(supported.begin(), supported.end(), atom(hint)) != supported.end();
    }
};

std::optional<X11> x11(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto *app = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!app || !app->connection())
        return std::nullopt;
    X11 x{app->connection(), xcb_window_t(window->winId()), XCB_WINDOW_NONE};
    ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.connection, xcb_query_tree(x.connection, x.window), nullptr));
    if (!tree)
        return std::nullopt;
    x.root = tree->root;
    return x;
}

// A property of the program's own, appended nothing to: the server tells the time of the change.
constexpr const char *NowProperty = "_PIPWICK_NOW";

// What the window manager tells the program's windows, read before the toolkit handles it.
class Watch : public QAbstractNativeEventFilter
{
public:
    static void install()
    {
        static Watch *watch = nullptr;
        if (watch || !qApp)
            return;
        watch = new Watch;
        qApp->installNativeEventFilter(watch);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE:
            clientMessage(*reinterpret_cast<const xcb_client_message_event_t *>(event));
            break;
        case XCB_PROPERTY_NOTIFY:
            propertyNotify(*reinterpret_cast<const xcb_property_notify_event_t *>(event));
            break;
        default:
            break;
        }
        return false;
    }

private:
    void propertyNotify(const xcb_property_notify_event_t &event)
    {
        if (event.state == XCB_PROPERTY_NEW_VALUE)
            for (const FrameWatch &watch : s_frameWatches)
                if (watch.window && event.window == watch.window->internalWinId()) {
                    frameChanged(watch.window, event.atom);
                    break;
                }
        if (s_ground && event.window == s_ground->internalWinId())
            groundStateChanged(event.atom);
        if (s_awaitingActive) {
            const std::optional<X11> x = x11(s_awaitingActive);
            if (x && event.window == x->root && event.atom == x->atom("_NET_ACTIVE_WINDOW"))
                activeChanged(*x, event.time);
        }
        if (!s_activating || event.window != s_activating->internalWinId())
            return;
        const std::optional<X11> x = x11(s_activating);
        if (!x || event.atom != x->atom(NowProperty))
            return;
        QWidget *window = std::exchange(s_activating, nullptr);
        if (!window->isVisible())
            return;
        s_awaitingActive = window;
        if (activeChanged(*x, event.time))
            return;
        // EWMH's request of a program (source 1) for one of its windows.
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = x->window;
        request.type = x->atom("_NET_ACTIVE_WINDOW");
        request.data.data32[0] = 1;
        request.data.data32[1] = event.time;
        xcb_send_event(x->connection, 0, x->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&request));
        xcb_flush(x->connection);
    }

    // The ground stays where and as it is. Rolled up into its title bar (xfwm4's shade button), it would
    // leave the bare desktop around the game; taken out of its maximised state, it would stand as a
    // window in the middle of the screen: kwin_x11 reads no Motif hint of a window that has EWMH's, so
    // its title bar can be dragged, which takes the window out of that state. Either is undone, as a
    // minimised window comes back: the one at once, the other once the drag is over. A window manager
    // that never maximised the ground (it may keep it at its own size) is never asked to.
    static void groundStateChanged(xcb_atom_t atom)
    {
        const std::optional<X11> x = x11(s_ground);
        if (!x || atom != x->atom("_NET_WM_STATE"))
            return;
        const std::vector<quint32> states = x->property(x->window, atom, XCB_ATOM_ATOM);
        const auto has = [&states](xcb_atom_t state) {
            return std::find(states.begin(), states.end(), state) != states.end();
        };
        const xcb_atom_t shaded = x->atom("_NET_WM_STATE_SHADED");
        const std::array<xcb_atom_t, 2> maximised = {x->atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                                                     x->atom("_NET_WM_STATE_MAXIMIZED_HORZ")};
        if (has(shaded))
            changeGroundState(*x, 0, shaded, XCB_ATOM_NONE);
        // Only the states the window manager writes count, once it manages the window: before, they are
        // the toolkit's own wishes, and a window manager may write a managed window's first states before
        // it maximises it (mutter does), and does not take a request then as it would later.
        if (x->property(x->window, x->atom("WM_STATE"), x->atom("WM_STATE")).empty())
            return;
        if (has(maximised[0]) && has(maximised[1]))
            s_groundState = GroundState::Maximised;
        else if (s_groundState == GroundState::Maximised && s_ground->isVisible()) // hidden, it has no states
            askGroundBack();
    }

    // Asks the window manager to maximise the ground again once no mouse button is held, as a drag on its
    // title bar is over (kwin_x11 takes no such request in the middle of one), and a few times at most: a
    // window manager that will not maximise it writes its states again in answer to each request, and
    // would be asked for ever. openbox may take a window that offers no maximise out of the state, and
    // never puts it back.
    static void askGroundBack()
    {
        s_groundState = GroundState::Lost;
        s_groundAsks = 0;
        if (!s_groundTimer) {
            s_groundTimer = new QTimer(s_ground);
            QObject::connect(s_groundTimer, &QTimer::timeout, s_groundTimer, &Watch::askGroundBackNow);
        }
        s_groundTimer->start(0);
    }

    static void askGroundBackNow()
    {
        constexpr int MostAsks = 3;
        const std::optional<X11> x = s_ground ? x11(s_ground) : std::nullopt;
        if (!x || s_groundState != GroundState::Lost || !s_ground->isVisible() || s_groundAsks == MostAsks) {
            s_groundTimer->stop();
            return;
        }
        s_groundTimer->setInterval(250);
        ReplyPtr<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(x->connection, xcb_query_pointer(x->connection, x->root), nullptr));
        constexpr quint16 Buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
        if (pointer && (pointer->mask & Buttons))
            return;
        ++s_groundAsks;
        changeGroundState(*x, 1, x->atom("_NET_WM_STATE_MAXIMIZED_VERT"), x->atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    }

    // EWMH's request of a program (source 1) to remove (0) or add (1) one or two of the ground's states.
    static void changeGroundState(const X11 &x, quint32 action, xcb_atom_t first, xcb_atom_t second)
    {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = x.window;
        request.type = x.atom("_NET_WM_STATE");
        request.data.data32[0] = action;
        request.data.data32[1] = first;
        request.data.data32[2] = second;
        request.data.data32[3] = 1;
        xcb_send_event(x.connection, 0, x.root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&request));
        xcb_flush(x.connection);
    }

    // The window manager writes a window's frame in answer to a request, or as it frames the window.
    static void frameChanged(QWidget *window, xcb_atom_t atom)
    {
        const std::optional<X11> x = x11(window);
        if (!x || atom != x->atom("_NET_FRAME_EXTENTS"))
            return;
        const std::vector<quint32> frame = x->property(x->window, atom, XCB_ATOM_CARDINAL);
        if (frame.size() != 4)
            return;
        const qreal ratio = window->devicePixelRatioF();
        const auto scaled = [ratio](quint32 pixels) { return qRound(pixels / ratio); };
        frameTold(window, QMargins(scaled(frame[0]), scaled(frame[2]), scaled(frame[1]), scaled(frame[3])));
    }

    // The window manager names the active window on the root. It may name the window the program asked
    // for and still leave the keys on a window of its own: xfwm4 does so after a box went, once it has
    // offered the ground the focus, as it quotes a time the server finds older than its last change of
    // focus. The window then takes the keys itself, as the window manager says it has them.
    // Returns whether the window manager names the window awaited active; it then has the keys.
    bool activeChanged(const X11 &x, xcb_timestamp_t time)
    {
        const std::vector<quint32> active = x.property(x.root, x.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        if (active.empty() || active.front() != s_awaitingActive->internalWinId())
            return false;
        const xcb_window_t window = xcb_window_t(std::exchange(s_awaitingActive, nullptr)->internalWinId());
        ReplyPtr<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(x.connection, xcb_get_input_focus(x.connection), nullptr));
        if (focus && focus->focus != window) {
            xcb_set_input_focus(x.connection, XCB_INPUT_FOCUS_PARENT, window, time);
            xcb_flush(x.connection);
        }
        return true;
    }

    void clientMessage(const xcb_client_message_event_t &event)
    {
        // ICCCM's offer of the focus to a window that does not take it itself. The toolkit answers it
        // only while a modal box is up, and takes note of the time it came with, which a window must
        // quote to be given the focus: the callback runs after that.
        if (!s_ground || !s_groundOffered || event.window != s_ground->internalWinId() || event.format != 32)
            return;
        const std::optional<X11> x = x11(s_ground);
        if (x && event.type == x->atom("WM_PROTOCOLS") && event.data.data32[0] == x->atom("WM_TAKE_FOCUS"))
            QTimer::singleShot(0, qApp, [] {
                if (s_groundOffered)
                    s_groundOffered();
            });
    }
};

void announceX11(QWidget *window, const WindowRole &role)
{
    const std::optional<X11> x = x11(window);
    if (!x)
        return;
    using namespace Motif;
    quint32 functions = 0;
    quint32 decorations = DecorBorder | DecorTitle;
    if (role.actions & WindowRole::Move)
        functions |= FuncMove;
    if (role.actions & WindowRole::Resize) {
        functions |= FuncResize;
        decorations |= DecorResizeHandle;
    }
    if (role.actions & WindowRole::Maximise) {
        functions |= FuncMaximise;
        decorations |= DecorMaximise;
    }
    if (role.actions & WindowRole::Close) {
        functions |= FuncClose;
        decorations |= DecorMenu;
    }
    const xcb_atom_t motif = x->atom("_MOTIF_WM_HINTS");
    x->setProperty(motif, motif, {Functions | Decorations, functions, decorations, 0, 0});

    // The window is not mapped yet, so its state is still ours to write; the toolkit keeps the states
    // it does not manage itself when it adds its own just before mapping.
    const xcb_atom_t state = x->atom("_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> skip = {x->atom("_NET_WM_STATE_SKIP_TASKBAR"), x->atom("_NET_WM_STATE_SKIP_PAGER")};
    std::vector<quint32> states = x->property(x->window, state, XCB_ATOM_ATOM);
    std::erase_if(states, [&](quint32 s) { return std::find(skip.begin(), skip.end(), s) != skip.end(); });
    if (!role.inTaskbar)
        states.insert(states.end(), skip.begin(), skip.end());
    x->setProperty(state, XCB_ATOM_ATOM, states);
    xcb_flush(x->connection);
}

void requestFrameX11(QWidget *window)
{
    const std::optional<X11> x = x11(window);
    if (!x)
        return;
    // A window manager that does not answer (kwin lists no such request) still writes the frame as it
    // frames the window.
    Watch::install();
    if (!x->managerSupports("_NET_REQUEST_FRAME_EXTENTS"))
        return;
    // Whatever an earlier mapping left is out of date: the request writes it anew.
    xcb_delete_property(x->connection, x->window, x->atom("_NET_FRAME_EXTENTS"));
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = x->window;
    request.type = x->atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(x->connection, 0, x->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(x->connection);
}

void fillFromServerX11(QWidget *window)
{
    const std::optional<X11> x = x11(window);
    if (!x)
        return;
    // A pixel value means a colour only in the window's own visual: 0xRRGGBB is something else at 16
    // bits a pixel or with a palette. The server works the pixel out from the window's colour map.
    ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x->connection, xcb_get_window_attributes(x->connection, x->window), nullptr));
    if (!attributes)
        return;
    const QColor colour = window->palette().color(QPalette::Window);
    ReplyPtr<xcb_alloc_color_reply_t> allocated(
        xcb_alloc_color_reply(x->connection,
                              xcb_alloc_color(x->connection, attributes->colormap, quint16(colour.red() * 257),
                                              quint16(colour.green() * 257), quint16(colour.blue() * 257)),
                              nullptr));
    if (!allocated)
        return;
    const quint32 pixel = allocated->pixel;
    xcb_change_window_attributes(x->connection, x->window, XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(x->connection);
    // Nothing to paint: the toolkit then never makes its picture of the window.
    window->setUpdatesEnabled(false);
}

#endif

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

void announce(QWidget *window, const WindowRole &role)
{
    if (role.ground && s_ground != window) {
        s_ground = window;
        s_groundState = GroundState::NeverMaximised;
    }
#ifdef PIPWICK_X11_HINTS
    announceX11(window, role);
    if (role.ground && QGuiApplication::platformName() == QLatin1String("xcb"))
        Watch::install();
#endif
    if (onWayland() && s_ground && s_ground != window && window->windowHandle()
        && !window->windowHandle()->transientParent() && s_ground->windowHandle())
        window->windowHandle()->setTransientParent(s_ground->windowHandle());
}

QMargins frameMargins(QWidget *window)
{
    for (const FrameWatch &watch : s_frameWatches)
        if (watch.window == window && watch.told)
            return *watch.told;
    return s_frames.value(window->windowType(), s_lastFrame);
}

void whenFrameKnown(QWidget *window, std::function<void(const QMargins &)> known)
{
    std::erase_if(s_frameWatches,
                  [window](const FrameWatch &watch) { return !watch.window || watch.window == window; });
    s_frameWatches.push_back({window, std::move(known), std::nullopt});
#ifdef PIPWICK_X11_HINTS
    requestFrameX11(window);
#endif
}

bool placedByManager(QWidget *window)
{
#ifdef PIPWICK_X11_HINTS
    if (const std::optional<X11> x = x11(window)) {
        if (x->property(x->window, x->atom("WM_STATE"), x->atom("WM_STATE")).empty())
            return false;
        const std::vector<quint32> states = x->property(x->window, x->atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
        return std::any_of(states.begin(), states.end(), [&x](quint32 state) {
            return state == x->atom("_NET_WM_STATE_MAXIMIZED_VERT") || state == x->atom("_NET_WM_STATE_MAXIMIZED_HORZ")
                || state == x->atom("_NET_WM_STATE_FULLSCREEN");
        });
    }
#endif
    return window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

void fillFromServer(QWidget *window)
{
#ifdef PIPWICK_X11_HINTS
    fillFromServerX11(window);
#else
    Q_UNUSED(window);
#endif
}

void activate(QWidget *window)
{
    window->raise();
#ifdef PIPWICK_X11_HINTS
    if (const std::optional<X11> x = x11(window); x && x->managerSupports("_NET_ACTIVE_WINDOW")) {
        Watch::install();
        // The request goes once the server has told the time, without waiting for it here.
        s_activating = window;
        xcb_change_property(x->connection, XCB_PROP_MODE_APPEND, x->window, x->atom(NowProperty), XCB_ATOM_CARDINAL, 32,
                            0, nullptr);
        xcb_flush(x->connection);
        return;
    }
#endif
    window->activateWindow();
}

void whenGroundOffered(std::function<void()> offered)
{
    s_groundOffered = std::move(offered);
}

void bringBack(QWidget *window)
{
#ifdef PIPWICK_X11_HINTS
    if (const std::optional<X11> x = x11(window)) {
        // ICCCM's way out of the iconic state: the client maps its window again. Not the toolkit's own
        // state change: for a window the window manager has unmapped, it rewrites the window's states
        // from a copy read a moment before, and can put back the "hidden" state that the window manager
        // takes away as it brings the window back. The toolkit learns the new state from the window
        // manager, and activates the window once it is mapped.
        xcb_map_window(x->connection, x->window);
        xcb_flush(x->connection);
        window->raise();
        window->activateWindow();
        return;
    }
#endif
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

void comeBackIfMinimised(QWidget *window)
{
    if (!(window->windowState() & Qt::WindowMinimized))
        return;
    // After the event that told of it: the toolkit is still noting the new state.
    QTimer::singleShot(0, window, [window] {
        if (window->isVisible() && (window->windowState() & Qt::WindowMinimized))
            bringBack(window);
    });
}

bool DialogHints::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::WindowStateChange)
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || !dialog->isWindow())
        return false;
    if (event->type() == QEvent::WindowStateChange) {
        comeBackIfMinimised(dialog);
        return false;
    }
    WindowRole role;
    role.actions = WindowRole::Move | WindowRole::Close;
    if (dialog->minimumSize() != dialog->maximumSize())
        role.actions |= WindowRole::Resize;
    announce(dialog, role);
    return false;
}

} // namespace WindowHints
