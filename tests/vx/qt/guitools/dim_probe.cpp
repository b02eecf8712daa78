// Prints what the screen-size queries answer on the screen this process was
// given (tests start it with an offscreen screen of their choosing).

#include "vx/qt/guitools/GDim.h"

#include <QGuiApplication>

#include <iostream>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    namespace dim = vx::qt::dim;
    std::cout << dim::get_info().toStdString() << "|" << dim::get_dimension() << "|" << dim::is_orient_vert() << "\n";
    return 0;
}
