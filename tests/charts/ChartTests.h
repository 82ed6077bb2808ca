#pragma once
// The chart test classes, run one after another by main.cpp.
#include <QObject>

namespace zarnel::test {

int runCanvasTests(int argc, char** argv);
int runWindowTests(int argc, char** argv);
int runLiveGraphTests(int argc, char** argv);

} // namespace zarnel::test
