// Writes the tests' small lab as the other installation's five tables into
// a folder, for a look at the import by hand (screenshots):
//   write_lab_tables FOLDER [CODEPAGE]
#include "LabTables.h"
#include <QCoreApplication>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: write_lab_tables PASTA [PAGINA_DE_CODIGO]\n");
        return 2;
    }
    zarnel::test::LegacyWriteOptions o;
    if (argc > 2)
        o.codePage = QByteArray(argv[2]).toInt();
    try {
        zarnel::test::LabTables::smallLab().write(QString::fromLocal8Bit(argv[1]), o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
