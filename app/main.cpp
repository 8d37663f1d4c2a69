#include <QApplication>
#include <QLabel>

// Start-up of the window program.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("morfind");
    QLabel window(QStringLiteral("morfind"));
    window.setWindowTitle("morfind64");
    window.resize(800, 600);
    window.show();
    return app.exec();
}
