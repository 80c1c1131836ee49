#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/StoreOpening.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Каталог программы"), QStringLiteral("DIR"));
    parser.addOption(home);
    parser.process(app);
    const ProgramDir dir = ProgramDir::resolve(parser.value(home), QCoreApplication::applicationDirPath());
    try {
        const Config config = Config::load(dir.iniFile());
        Store store(config.storeConfig(dir));
        StoreOpening::open(store);
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Detalix"));
        window.showMaximized();
        return app.exec();
    } catch (const StoreError &e) {
        QString text = e.message();
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QMessageBox::critical(nullptr, QStringLiteral("Ошибка"), text);
        return 1;
    }
}
