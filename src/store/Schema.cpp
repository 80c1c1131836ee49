/*
 * Describes every table of the store as a static catalogue: columns with type, width, required
 * flag, label and default text, and indexes with their fields and the fields kept case-folded.
 * buildTables assembles the list through the small helpers, and Schema::tables builds it once and
 * keeps it in a function-local static. Every pointer handed out therefore points into that one
 * vector for the life of the program. Lookups of tables and columns ignore case, labels fall back
 * to the column name, and physical index names join the table and index names in lower case.
 */
#include "store/Schema.h"

#include "store/StoreError.h"

namespace {

using T = ColumnType;

// A Text column with a width and optional label, not required unless asked, and with no default
// text.
ColumnDef text(const char *name, int width, const char *label = "", bool required = false)
{
    return ColumnDef{QString::fromLatin1(name), T::Text, width, required, QString::fromUtf8(label), {}};
}
// The same Text column, marked required.
ColumnDef req(const char *name, int width, const char *label = "")
{
    return text(name, width, label, true);
}
// A non-text column: width 0, and the default kept as text, e.g. "0" for counters and prices.
ColumnDef col(const char *name, ColumnType type, const char *label = "", bool required = false,
              const char *def = "")
{
    return ColumnDef{QString::fromLatin1(name), type, 0, required, QString::fromUtf8(label),
                     QString::fromLatin1(def)};
}
// Fields are written as one ';'-separated string, e.g. "CLIENT;CODE;SUPPLIER" gives three field
// names.
IndexDef primary(const char *name, const char *fields)
{
    return IndexDef{QString::fromLatin1(name), QString::fromLatin1(fields).split(QLatin1Char(';')), true};
}
IndexDef secondary(const char *name, const char *fields, const char *folded = "")
{
    // The empty case is tested first because splitting an empty QString yields a list holding one
    // empty string, not an empty list.
    const QString f = QString::fromLatin1(folded);
    return IndexDef{QString::fromLatin1(name), QString::fromLatin1(fields).split(QLatin1Char(';')), false,
                    f.isEmpty() ? QStringList() : f.split(QLatin1Char(';'))};
}

// One column layout shared by settings and owners; the Long counters default to "0".
std::vector<ColumnDef> firmColumns()
{
    return {
        text("ID", 5),
        req("NAMESHORT", 30, "Наименование короткое"),
        text("NAMELONG1", 40, "Наименование (полное, строка 1)"),
        text("NAMELONG2", 40, "Наименование (полное, строка 2)"),
        text("ADRES", 60, "Адрес"),
        text("PHONES", 40, "Телефоны"),
        text("ZKPO", 10, "ОКПО"),
        text("RR", 14, "Расчетный счет"),
        text("BANK", 60, "Банк"),
        text("MFO", 6, "МФО"),
        text("COD_NDS", 12, "Код плат. НДС"),
        text("COD_SVID", 12, "№ свидетельства"),
        col("PN", T::Long, "", false, "0"),
        col("PR", T::Long, "", false, "0"),
        col("ORDER", T::Long, "", false, "0"),
        col("RASH_NAKL", T::Long, "", false, "0"),
        col("CHEQUE", T::Long, "", false, "0"),
        col("VN", T::Long, "", false, "0"),
        col("VR", T::Long, "", false, "0"),
        col("ON", T::Long, "", false, "0"),
        col("OR", T::Long, "", false, "0"),
        col("WN", T::Long, "", false, "0"),
        col("WR", T::Long, "", false, "0"),
        text("RR_PDV", 14, "Расчетный счет НДС"),
        text("SKLAD", 3, "ID склада"),
        col("NDS", T::Short, "% НДС"),
        col("DISCOUNTLIMIT", T::Short, "Лимит скидки"),
        col("TRANSPRASH_W_NDS", T::Money, "Транспортные (с НДС)"),
    };
}

std::vector<TableDef> buildTables()
{
    std::vector<TableDef> t;

    // RECNO is the auto-increment primary key. In I_PARTNUMBER, PARTNUMBER and GROUPCODE are
    // folded, while STATE is not.
    t.push_back({QStringLiteral("skltovar"),
                 {
                     col("RECNO", T::AutoInc),
                     text("SUPPLIER", 5),
                     text("PARTNUMBER", 22),
                     text("GROUPCODE", 15),
                     text("PARTNAME", 60),
                     text("STATE", 1),
                     text("SO_SKLADA", 3),
                     col("PRICE_WO_NDS_VHOD", T::Money, "", false, "0"),
                     col("PRICE_WO_NDS_ROZN", T::Money, "", false, "0"),
                     col("PRICE_WO_NDS_CL", T::Money, "", false, "0"),
                     // Units without a client keep CLIENT_NR 0: the shop's own stock.
                     col("CLIENT_NR", T::Long, "", false, "0"),
                     col("CLIENT_DISCOUNT", T::Short, "", false, "0"),
                     col("ORDER_NR", T::Long, "", false, "0"),
                     col("ORDER_DATA", T::Date),
                     col("D_POSTAVKI_ORIENTIR", T::Date),
                     col("D_OPLATY_CL_ORIENTIR", T::Date),
                     col("D_OPLATY_CL", T::Date),
                     col("D_POLUCHENIA_CL", T::Date),
                     text("PRIH_NAKL_TYPE", 2),
                     text("PRIH_NAKL_NUM", 10),
                     col("PRIH_NAKL_DATA", T::Date),
                     text("CROSSNUMBER", 10),
                     text("PRIH_NAKL_SUPP", 15),
                     text("RASH_NAKL_NUM", 10),
                     text("CHEQUE_NR", 10),
                     text("MANAGER", 10),
                     text("VOZV_NAKL_TYPE", 2),
                     text("VOZV_NAKL_NUM", 10),
                     col("VOZV_NAKL_DATA", T::Date),
                 },
                 {primary("I_RECNO", "RECNO"), secondary("I_CLIENT", "CLIENT_NR;ORDER_NR"),
                  secondary("I_PARTNUMBER", "PARTNUMBER;GROUPCODE;STATE", "PARTNUMBER;GROUPCODE"),
                  secondary("I_STATE", "STATE"),
                  // The search lists a variant's own units by cross-reference number.
                  secondary("I_CROSSNUMBER", "CROSSNUMBER")}});

    // Built as a vector so the warehouse columns can be appended in a loop between ROZNICA and
    // SUPNAME, which fixes their place in the column order.
    std::vector<ColumnDef> priceCols = {
        text("SUPPLIER", 5, "Код"),
        text("PARTNUMBER", 22, "Код товара"),
        text("GROUPCODE", 15, "Код группы"),
        text("PARTNAME", 60, "Наименование товара"),
        text("CROSSNUMBER", 10, "Код замены"),
        col("PRICE", T::Money, "Вход"),
        col("ROZNICA", T::Money, "Розница с НДС"),
    };
    // i runs 0 to 8, nine columns WH0 … WH8, the same range warehouseColumns lists; the two must
    // change together.
    for (int i = 0; i <= 8; ++i) {
        const QByteArray wh = "WH" + QByteArray::number(i);
        priceCols.push_back(col(wh.constData(), T::Short));
    }
    priceCols.push_back(text("SUPNAME", 20, "Поставщик"));
    priceCols.push_back(col("DATA", T::Timestamp, "Обновлено"));
    priceCols.push_back(col("PRICEDATA", T::Date, "Дата"));
    // price has no auto-increment key; a row is identified by supplier, part number and group
    // code.
    t.push_back({QStringLiteral("price"), priceCols,
                 {primary("I_PARTNUMBER", "SUPPLIER;PARTNUMBER;GROUPCODE"),
                  secondary("I_CROSSNUMBER", "CROSSNUMBER;PRICE")}});

    // The columns are written in mixed case and the index fields in upper case; TableDef::column
    // compares without case, so "PARTNUMBER" finds "PartNumber".
    t.push_back({QStringLiteral("cross"),
                 {text("PartNumber", 22, "Код товара"), text("ShortPartNumber", 22, "Короткий номер"),
                  text("CrossNumber", 10, "Номер замены")},
                 {primary("I_PARTNUMBER", "PARTNUMBER"),
                  secondary("I_SHORTPARTNUMBER", "SHORTPARTNUMBER;CROSSNUMBER"),
                  secondary("I_CROSSNUMBER", "CROSSNUMBER")}});

    // EXPCODE is auto-increment but not the key; rows are keyed by CODE and SUPPLIER.
    t.push_back({QStringLiteral("groups"),
                 {text("CODE", 15, "Код"), text("SUPPLIER", 5, "Поставщик"), text("NAME", 60, "Наименование"),
                  col("DISCOUNT", T::Short, "Скидка Вход"), col("EXPCODE", T::AutoInc, "Код експорта")},
                 {primary("I_CODE", "CODE;SUPPLIER")}});

    // All three columns are required, and together they form the primary key.
    t.push_back({QStringLiteral("egroups"),
                 {req("CODE", 15, "Код"), req("SUPPLIER", 5, "Код поставщика"),
                  req("PARTNUMBER", 22, "Код товара")},
                 {primary("I_CODE", "CODE;SUPPLIER;PARTNUMBER")}});

    // One row per original code and supplier, mapping it to NEWCODE.
    t.push_back({QStringLiteral("xgroups"),
                 {text("ORIGINALCODE", 15), text("SUPPLIER", 5), text("NEWCODE", 15)},
                 {primary("I_CODE", "ORIGINALCODE;SUPPLIER")}});

    // I_NAME keeps NAME folded; SHOW is the only Logical column here.
    t.push_back({QStringLiteral("supplier"),
                 {text("SUPPLIER", 5, "Код"), text("NAME", 40, "Название"),
                  col("SHOW", T::Logical, "Выводить прайс"), text("ADDRESS", 60, "Адрес"),
                  text("PREFIX", 5, "Телефонный код"), text("PHONE", 7, "Телефон"), text("FAX", 7, "Факс"),
                  text("EMAIL", 40, "Электронная почта"), text("WEB", 40, "WEB-сайт"),
                  col("NOTE", T::Memo, "Примечание"), col("RATE", T::Float, "Курс"), text("IPN", 12, "ИНН"),
                  text("SVIDOCTVO", 12, "Свидетельство")},
                 {primary("I_SUPPLIER", "SUPPLIER"), secondary("I_NAME", "NAME", "NAME")}});

    // The helpers take no range, so the bounds 0 … 999 are set on the definition after it is
    // built.
    ColumnDef kredit = col("KREDIT", T::Short, "Кредит");
    kredit.minValue = 0;
    kredit.maxValue = 999;
    // ID is the auto-increment primary key; NAME and TYPE are required and NOTES is a Memo.
    t.push_back({QStringLiteral("clients"),
                 {col("ID", T::AutoInc, "Номер"), req("NAME", 100, "Клиент"), req("TYPE", 13, "Тип"),
                  text("CONTACTER", 60, "Контактное лицо"), text("PHONES", 30, "Телефон"), text("FAX", 20, "Факс"),
                  text("ADDRESS", 60, "Адрес"), text("COD_NDS", 12, "Код НДС"),
                  text("COD_SVID", 12, "Свидетельство НДС"), col("NOTES", T::Memo, "Примечание"), kredit,
                  text("SM_FLN", 10), text("REGION", 30)},
                 {primary("I_ID", "ID"), secondary("I_NAME", "NAME", "NAME")}});

    // One discount per client, group code and supplier, all three in the key.
    t.push_back({QStringLiteral("discount"),
                 {col("CLIENT", T::Long, "", true), text("NAME", 60, "Наименование группы"),
                  col("DISCOUNT", T::Short, "Скидка", true), req("CODE", 15, "Группа"),
                  req("SUPPLIER", 5, "Код поставщика")},
                 {primary("I_CLIENT", "CLIENT;CODE;SUPPLIER")}});

    // A client's cars are keyed by client, make and body number together.
    t.push_back({QStringLiteral("cars"),
                 {req("CAR", 30, "Марка автомобиля"), col("CLIENT", T::Long, "", true), text("CARENR", 17),
                  text("ENGINENR", 12), text("ENGINEVOL", 10), text("PRODUCTYR", 4), col("AIRCOND", T::Logical),
                  text("GAS", 25), text("BRAKEFRONT", 10), text("BRAKEBACK", 10), col("ABS", T::Logical),
                  text("KPP", 16), col("HIDROAMPL", T::Logical), col("MEMO", T::Memo)},
                 {primary("I_CLIENT", "CLIENT;CAR;CARENR")}});

    // A one-column list of makes, its only column as the key.
    t.push_back({QStringLiteral("carsdict"), {req("CARSNAME", 30, "Марка автомобиля")},
                 {primary("I_CARSNAME", "CARSNAME")}});

    // PASS holds an Argon2id hash string, never the typed password, hence the width.
    t.push_back({QStringLiteral("salesman"),
                 {req("NAME", 10, "Пользователь"), req("FLN", 38, "Фамилия И.О."), req("PASS", 128, "Пароль"),
                  text("LEVEL", 1, "Должность")},
                 {primary("I_NAME", "NAME")}});

    // ID is the key; PRIORITET and VIEWINDEX are indexed on their own.
    t.push_back({QStringLiteral("sklady"),
                 {req("ID", 3, "Код"), col("SROK", T::Short, "Срок пост."), col("PRIORITET", T::Short, "Заказывать"),
                  col("MAIN", T::Logical, "Главный"), col("VIEWINDEX", T::Short, "Показывать"), text("GORODID", 5)},
                 {primary("I_ID", "ID"), secondary("I_PRIORITET", "PRIORITET"),
                  secondary("I_VIEWINDEX", "VIEWINDEX")}});

    // GORODNAME is folded in its secondary index.
    t.push_back({QStringLiteral("gorod"), {text("ID", 5), text("GORODNAME", 15, "Город")},
                 {primary("I_ID", "ID"), secondary("I_GORODNAME", "GORODNAME", "GORODNAME")}});

    // A one-column list of region names, keyed by that name.
    t.push_back({QStringLiteral("region"), {text("RNAME", 30, "Название региона")},
                 {primary("I_RNAME", "RNAME")}});

    ColumnDef pcount = col("PCOUNT", T::Integer);
    // The key is salesman, part number and group code; SUPPLIER is stored but not part of the key.
    t.push_back({QStringLiteral("preorder"),
                 {text("SALESMAN", 10), text("SUPPLIER", 5), text("PARTNUMBER", 22), text("GROUPCODE", 15),
                  text("SUPNAME", 20), text("PARTNAME", 60), col("PRICE_W_NDS_ROZN", T::Money), pcount},
                 {primary("I_SALESMAN", "SALESMAN;PARTNUMBER;GROUPCODE")}});

    // An incoming invoice is identified by type, date and number, all required; TRANSPRASH and NDS
    // are required and default to "0".
    t.push_back({QStringLiteral("prihnakl"),
                 {req("PRIH_NAKL_TYPE", 2), col("PRIH_NAKL_DATA", T::Date, "Дата", true),
                  req("PRIH_NAKL_NUM", 10), req("SUPPLIER", 5), req("SUPPLIERNUMBER", 15),
                  col("SUMMA_WO_NDS", T::Money), col("TRANSPRASH", T::Money, "", true, "0"),
                  col("OTSROCHKA", T::Short), col("NDS", T::Money, "НДС", true, "0")},
                 {primary("I_NUMBER", "PRIH_NAKL_TYPE;PRIH_NAKL_DATA;PRIH_NAKL_NUM")}});

    // Lines extend the invoice key with part number and group code, so a part and group appear
    // once per invoice; CROSSNUMBER is required.
    t.push_back({QStringLiteral("prihtovar"),
                 {req("PRIH_NAKL_TYPE", 2), col("PRIH_NAKL_DATA", T::Date, "", true), req("PRIH_NAKL_NUM", 10),
                  req("PARTNUMBER", 22, "Код товара"), req("GROUPCODE", 15), text("PARTNAME", 60),
                  col("PARTCOUNT", T::Short, "Кол-во"), col("PRICE_WO_NDS", T::Money, "Цена"),
                  col("PRICE_W_NDS", T::Money), req("CROSSNUMBER", 10)},
                 {primary("I_PRIHNAKL", "PRIH_NAKL_TYPE;PRIH_NAKL_DATA;PRIH_NAKL_NUM;PARTNUMBER;GROUPCODE")}});

    // Zero-cost units that had already left the shop and took the cost of an invoice line, with the free
    // copy that re-entered stock for each. A line with such units is never deleted: they are not its own.
    t.push_back({QStringLiteral("prihreattr"),
                 {req("PRIH_NAKL_TYPE", 2), col("PRIH_NAKL_DATA", T::Date, "", true), req("PRIH_NAKL_NUM", 10),
                  req("PARTNUMBER", 22), req("GROUPCODE", 15), col("UNIT_RECNO", T::Long, "", true),
                  col("COPY_RECNO", T::Long)},
                 {primary("I_REATTR", "PRIH_NAKL_TYPE;PRIH_NAKL_DATA;PRIH_NAKL_NUM;PARTNUMBER;GROUPCODE;UNIT_RECNO")}});

    // A return invoice is keyed by type, date and number, the date placed before the number in the
    // key.
    t.push_back({QStringLiteral("vozvnakl"),
                 {req("VOZV_NAKL_TYPE", 2), req("VOZV_NAKL_NUM", 10), col("VOZV_NAKL_DATA", T::Date, "Дата", true),
                  req("SUPPLIER", 5), col("SUMMA_WO_NDS", T::Money, "Сумма без НДС"), col("NDS", T::Money, "НДС")},
                 {primary("I_NUMBER", "VOZV_NAKL_TYPE;VOZV_NAKL_DATA;VOZV_NAKL_NUM")}});

    // An empty index list: the table has no primary index, and primaryIndex() returns nullptr for
    // it.
    t.push_back({QStringLiteral("oplpostav"),
                 {text("SUPPLIER", 5), text("DOC_TYPE", 2, "Тип"), text("DOC_NUM", 10, "№ док."),
                  col("DOC_DATA", T::Date, "Дата"), col("SUMMA_W_NDS", T::Money, "Сумма с НДС"),
                  text("NOTE", 60, "Примечание")},
                 {}});

    // A flat list of expense items with no index.
    t.push_back({QStringLiteral("statrashod"), {text("NODE", 10), text("ID", 2), text("NAME", 60)}, {}});

    // Expense documents, also without any index.
    t.push_back({QStringLiteral("buhrashod"),
                 {text("DOC_TYPE", 2, "Тип"), text("DOC_NUM", 10, "№ док."), col("DOC_DATA", T::Date, "Дата"),
                  text("STAT_NODE", 10), text("STAT_ID", 2), col("SUMMA_WO_NDS", T::Money, "Сумма без НДС"),
                  text("NOTE", 60, "Примечание")},
                 {}});

    // One minimum per part number, group code and supplier.
    t.push_back({QStringLiteral("minsklad"),
                 {text("PARTNUMBER", 22), text("GROUPCODE", 15), text("SUPPLIER", 5), text("PARTNAME", 60),
                  col("MINCOUNT", T::Integer)},
                 {primary("I_PARTNUMBER", "PARTNUMBER;GROUPCODE;SUPPLIER")}});

    // ID is the auto-increment key; DATA is a required timestamp.
    t.push_back({QStringLiteral("sendorders"),
                 {col("ID", T::AutoInc, "Номер"), text("FILE", 12, "Файл"), req("DIRECTION", 5, "Направление"),
                  col("DATA", T::Timestamp, "Дата и время", true), req("STATE", 1), req("USERNAME", 10)},
                 {primary("I_ID", "ID")}});

    // A log of managers' operations with no index at all.
    t.push_back({QStringLiteral("operation"),
                 {text("MANAGER", 10), text("OPERATION", 120), col("OPER_DATETIME", T::Timestamp),
                  col("PART_ID", T::Long)},
                 {}});

    // One row per part search, written as the search runs; whether the part was then bought is worked
    // out when the list of lost demand is made, from the orders and baskets of the search's day. No key:
    // every index is a page more to write with each search.
    t.push_back({QStringLiteral("lostdemand"),
                 {col("SEARCHED", T::Timestamp, "Дата и время", true),
                  col("SEARCH_DAY", T::Date, "Дата", true), text("USERNAME", 10, "Пользователь"),
                  text("TYPED", 40, "Введено"), req("SHORTNUMBER", 40, "Номер"),
                  text("CROSSNUMBER", 10, "Код замены"), col("OWNSTOCK", T::Logical, "На складе")},
                 {secondary("I_SEARCH_DAY", "SEARCH_DAY")}});

    // One row per cash cheque sent to the fiscal register: written before the first line goes out and
    // completed when the register closes the cheque, so no cheque is fiscalised twice. A row still "sent"
    // means the register may have closed it without our knowing: the cashier checks before a new attempt.
    t.push_back(
        {QStringLiteral("ekkacheque"),
         {req("CHEQUE_NR", 10, "№ чека"), req("STATE", 1, "Состояние"),
          col("SENT", T::Timestamp, "Отправлен", true), col("CLOSED", T::Timestamp, "Пробит"),
          text("USERNAME", 10, "Пользователь"), col("EKKA", T::Short, "ЭККА"),
          col("SUMMA", T::Money, "Сумма"), text("RECEIPT", 20, "Чек ККМ"), text("ANSWER", 60, "Ответ ЭККА")},
         {primary("I_CHEQUE_NR", "CHEQUE_NR")}});

    // Where each link of `cross` came from, one row per change: the dictionary keeps its own layout.
    t.push_back({QStringLiteral("crosslog"),
                 {col("RECNO", T::AutoInc), col("CHANGED", T::Timestamp, "Изменено", true),
                  req("PARTNUMBER", 22, "Код товара"), text("CROSSNUMBER", 10, "Номер замены"),
                  text("OLDCROSS", 10, "Прежний номер"), req("SOURCE", 1, "Источник"),
                  text("ORIGIN", 60, "Откуда"), col("ORIGINDATE", T::Date, "Дата источника"),
                  text("USERNAME", 10, "Пользователь")},
                 {primary("I_RECNO", "RECNO"), secondary("I_PARTNUMBER", "PARTNUMBER;RECNO")}});
    // Links a director or administrator ruled out for good: the part never rejoins the group, whose number
    // follows the group through merges.
    t.push_back({QStringLiteral("crossveto"),
                 {req("PARTNUMBER", 22, "Код товара"), req("CROSSNUMBER", 10, "Номер замены"),
                  text("MOVEDTO", 10, "Перенесен в"), req("REASON", 60, "Причина"),
                  text("USERNAME", 10, "Пользователь"), col("VETOED", T::Timestamp, "Запрещено", true)},
                 {primary("I_PARTNUMBER", "PARTNUMBER;CROSSNUMBER"), secondary("I_CROSSNUMBER", "CROSSNUMBER")}});
    // One-way replacement of a part number by its successor; chains never close into a cycle.
    t.push_back({QStringLiteral("crossreplace"),
                 {req("OLDPART", 22, "Старый номер"), req("OLDSHORT", 22, "Короткий номер"),
                  req("NEWPART", 22, "Новый номер"), col("REPLACED", T::Date, "Дата замены"),
                  text("SOURCE", 60, "Источник"), text("USERNAME", 10, "Пользователь"),
                  col("ENTERED", T::Timestamp, "Внесено", true)},
                 {primary("I_OLDPART", "OLDPART"), secondary("I_OLDSHORT", "OLDSHORT"),
                  secondary("I_NEWPART", "NEWPART")}});

    // The mapping of a supplier's own price list layout onto the price fields, kept per supplier so that the
    // next list of the same layout loads without questions. The mapping itself is one JSON text: it is read
    // and written whole, never searched.
    t.push_back({QStringLiteral("priceprofile"),
                 {req("NAME", 30, "Профиль"), req("SUPPLIER", 5, "Поставщик"), col("SETTINGS", T::Memo, "Настройка"),
                  col("CHANGED", T::Timestamp, "Изменён")},
                 {primary("I_NAME", "NAME")}});

    // The shop's markup rules: by supplier, optionally one group and a band of purchase prices [from, to).
    // Percentages are kept as Money (ten-thousandths of a percent), so "12,5" stays exact. ROUNDING holds the
    // ladder step ("0.10", "0.50", "1", "5") or an ending (",90"); blank rounds up to the kopeck.
    t.push_back({QStringLiteral("pricerule"),
                 {col("ID", T::AutoInc, "№"), req("SUPPLIER", 5, "Поставщик"), text("GROUPCODE", 15, "Группа"),
                  col("PRICEFROM", T::Money, "Вход от"), col("PRICETO", T::Money, "Вход до"),
                  col("MARKUP", T::Money, "Наценка, %", true), col("FLOORPCT", T::Money, "Минимум, %"),
                  text("ROUNDING", 4, "Округление"), text("USERNAME", 10, "Пользователь"),
                  col("CHANGED", T::Timestamp, "Изменено")},
                 {primary("I_ID", "ID"), secondary("I_SUPPLIER", "SUPPLIER;GROUPCODE")}});

    // Barcodes of parts: any number per part number, group and supplier, and one code may stand on the
    // rows of several suppliers (a maker's EAN). KIND: "M" maker, "S" supplier, "O" our own. Own codes are
    // numbered from the table itself, so they are never handed out twice.
    t.push_back({QStringLiteral("barcode"),
                 {col("RECNO", T::AutoInc), req("CODE", 20, "Штрихкод"), req("PARTNUMBER", 22, "Код товара"),
                  text("GROUPCODE", 15, "Код группы"), req("SUPPLIER", 5, "Поставщик"), req("KIND", 1, "Вид"),
                  text("USERNAME", 10, "Пользователь"), col("ADDED", T::Timestamp, "Добавлен", true)},
                 {primary("I_RECNO", "RECNO"), secondary("I_CODE", "CODE"),
                  secondary("I_PARTNUMBER", "PARTNUMBER;GROUPCODE;SUPPLIER")}});

    // settings and owners share firmColumns' layout and have no index.
    t.push_back({QStringLiteral("settings"), firmColumns(), {}});
    t.push_back({QStringLiteral("owners"), firmColumns(), {}});
    return t;
}

} // namespace

// Returns the first column whose name matches without case, or nullptr. The pointer lives as long
// as this TableDef; for tables from Schema that is the life of the program.
const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Returns the first index flagged primary, or nullptr for tables defined without one, such as
// operation, settings and owners.
const IndexDef *TableDef::primaryIndex() const
{
    for (const IndexDef &i : indexes)
        if (i.primary)
            return &i;
    return nullptr;
}

// Names in definition order, spelled as defined; e.g. cross gives PartNumber, ShortPartNumber,
// CrossNumber.
QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const ColumnDef &c : columns)
        names << c.name;
    return names;
}

const std::vector<TableDef> &Schema::tables()
{
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe.
    static const std::vector<TableDef> all = buildTables();
    return all;
}

// A linear search ignoring case; an unknown name gives nullptr.
const TableDef *Schema::table(const QString &name)
{
    for (const TableDef &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The throwing form of table(), for callers that cannot go on without the definition.
const TableDef &Schema::require(const QString &name)
{
    if (const TableDef *t = table(name))
        return *t;
    throw StoreError(QStringLiteral("Неизвестная таблица %1").arg(name));
}

// Falls back to the column name when the table, the column or its label is missing. Example:
// ("price", "WH3") returns "WH3", since warehouse columns have no label.
QString Schema::label(const QString &tableName, const QString &columnName)
{
    if (const TableDef *t = table(tableName))
        if (const ColumnDef *c = t->column(columnName))
            if (!c->label.isEmpty())
                return c->label;
    return columnName;
}

// Example: ("price", "I_CROSSNUMBER") gives "price_i_crossnumber". The prefix keeps apart indexes
// that share a name across tables; I_CROSSNUMBER appears in skltovar, price, cross and crossveto.
QString Schema::physicalIndexName(const QString &tableName, const QString &index)
{
    return (tableName + QLatin1Char('_') + index).toLower();
}

const QStringList &Schema::warehouseColumns()
{
    // Built once on first use: WH0 to WH8, the same nine names buildTables gives price.
    static const QStringList columns = [] {
        QStringList c;
        for (int i = 0; i <= 8; ++i)
            c << QStringLiteral("WH%1").arg(i);
        return c;
    }();
    return columns;
}
