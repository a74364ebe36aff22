#pragma once
// A real HTTP server for picture downloads: Python's http.server on loopback, serving PNG files that
// Python's zlib writes (a 16 x 16 "small.png" and an 1100 x 1100 "huge.png") and a "text.png" that is
// not an image. Tests that download pictures derive from it and reach the files under m_base.

#include "../core/KitTestSupport.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kittest
{

class ImageServerTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        if (!bdtest::requireTool("/usr/bin/python3"))
            return;
        initializeKit();
        const std::string root = m_dir.file("icons");
        std::filesystem::create_directories(root);
        bdtest::ChildProcess make({"/usr/bin/python3", "-c",
                                   "import struct, sys, zlib\n"
                                   "def png(path, w, h):\n"
                                   "    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + "
                                   "struct.pack('>I', zlib.crc32(t + d))\n"
                                   "    raw = b''.join(b'\\x00' + b'\\x20\\x80\\xc0' * w for _ in range(h))\n"
                                   "    data = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', "
                                   "struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))\n"
                                   "    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')\n"
                                   "    open(path, 'wb').write(data)\n"
                                   "png(sys.argv[1] + '/small.png', 16, 16)\n"
                                   "png(sys.argv[1] + '/huge.png', 1100, 1100)\n"
                                   "open(sys.argv[1] + '/text.png', 'w').write('not an image')\n",
                                   root});
        ASSERT_EQ(make.wait(), 0);
        m_server = std::make_unique<bdtest::ChildProcess>(std::vector<std::string>{
            "/usr/bin/python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", root, "0"});
        const int port = m_server->readPort("Serving HTTP on 127.0.0.1 port ", 15);
        ASSERT_GT(port, 0);
        m_base = "http://127.0.0.1:" + std::to_string(port) + "/";
    }
    void TearDown() override
    {
        m_server.reset();
        KitTest::TearDown();
    }

    std::unique_ptr<bdtest::ChildProcess> m_server;
    std::string m_base;
};

} // namespace kittest
