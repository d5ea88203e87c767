// Starts the briefing generator window.
#include <QApplication>

#include "application/my_app.hpp"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    MyApp::setUp(app);
    MyApp window;
    window.show();
    return app.exec();
}
