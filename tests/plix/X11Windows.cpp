/*
 * Finds another process's top-level windows by asking the X server, through a fresh connection on
 * each call that the local Connection helper closes when it goes out of scope. The candidates come
 * from the window manager's client list on the root, or from the root's direct children when that
 * list is empty. A candidate is kept when its _NET_WM_PID equals the process id and its
 * _NET_WM_NAME begins with the prefix.
 */
#include "X11Windows.h"
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace zarnel::test {

namespace {

struct Connection {
    // A null display name means DISPLAY is used; the object exists even when the connection fails,
    // so ok() must be checked before any request.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return !xcb_connection_has_error(c); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }
    xcb_atom_t atom(const char* name) const
    {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
    // A property's bytes; empty when the window has none.
    QByteArray property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY) const
    {
        // The length is counted in 32-bit units, up to 4096 of them; a property whose type differs
        // from the one asked for comes back with an empty value.
        xcb_get_property_reply_t* p = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 4096), nullptr);
        QByteArray out;
        if (p)
            out = QByteArray(static_cast<const char*>(xcb_get_property_value(p)), xcb_get_property_value_length(p));
        std::free(p);
        return out;
    }
    QList<quint32> windows(xcb_atom_t listName) const
    {
        const QByteArray bytes = property(root(), listName, XCB_ATOM_WINDOW);
        QList<quint32> out;
        // memcpy reads each 4-byte id without assuming the byte array is aligned; a trailing
        // partial chunk is dropped.
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
            quint32 w;
            std::memcpy(&w, bytes.constData() + i, 4);
            out << w;
        }
        return out;
    }
};

} // namespace

QList<quint32> windowsOf(qint64 pid, const QByteArray& prefix)
{
    QList<quint32> out;
    Connection x;
    if (!x.ok())
        return out;
    QList<quint32> candidates = x.windows(x.atom("_NET_CLIENT_LIST"));
    // With no window manager there is no client list, so the root's children stand in: these are
    // the top-level windows, which no manager has reparented.
    if (candidates.isEmpty()) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x.c, xcb_query_tree(x.c, x.root()), nullptr);
        if (tree) {
            const xcb_window_t* kids = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
                candidates << kids[i];
            std::free(tree);
        }
    }
    const xcb_atom_t pidAtom = x.atom("_NET_WM_PID");
    const xcb_atom_t nameAtom = x.atom("_NET_WM_NAME");
    for (quint32 w : candidates) {
        const QByteArray p = x.property(w, pidAtom, XCB_ATOM_CARDINAL);
        quint32 owner = 0;
        // A window without a 4-byte CARDINAL pid cannot be tied to any process, so it is skipped.
        if (p.size() != 4)
            continue;
        std::memcpy(&owner, p.constData(), 4);
        // The pid is compared as 32 bits, and the name as raw bytes against the prefix.
        if (owner == quint32(pid) && x.property(w, nameAtom).startsWith(prefix))
            out << w;
    }
    return out;
}

} // namespace zarnel::test
