#pragma once
// The test server running again however a test that stopped it ends.
#include "TestServer.h"

namespace zarnel::test {

class ServerBackAtEnd {
public:
    ServerBackAtEnd() = default;
    ~ServerBackAtEnd()
    {
        if (halted_)
            serverControl(QStringLiteral("resume"));
    }
    ServerBackAtEnd(const ServerBackAtEnd&) = delete;
    ServerBackAtEnd& operator=(const ServerBackAtEnd&) = delete;
    bool halt() { return halted_ = serverControl(QStringLiteral("halt")); }
    bool resume()
    {
        const bool ok = serverControl(QStringLiteral("resume"));
        halted_ = !ok;
        return ok;
    }

private:
    bool halted_ = false;
};

} // namespace zarnel::test
