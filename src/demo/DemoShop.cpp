/*
 * Builds the whole demo shop inside one transaction: users, firm and settings, cities and
 * warehouses, suppliers and groups, the catalogue with cross numbers, and clients with discounts
 * and cars. Two incoming invoices put units on stock, and those units then move through
 * reservation, issue, payment, refund, supplier return and supplier ordering. The anonymous
 * Builder wraps plain inserts, skltovar units and log entries for one store and manager. Received
 * units are queued in stockUnits and consumed strictly in order by take(), so the part that
 * reaches each state follows from the order of the invoice lines. The smaller accounting, cash
 * desk and lost-demand fillers run last, before the commit.
 */
#include "demo/DemoShop.h"

#include "demo/DemoOrders.h"
#include "demo/DemoPurchasingBooks.h"

#include "demo/DemoCashDesk.h"
#include "demo/DemoLostDemand.h"
#include "store/Counters.h"
#include "store/Money.h"
#include "store/OperationLog.h"
#include "store/Passwords.h"
#include "store/RetiredCross.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/Transaction.h"
#include "store/UnitState.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

using UnitState::State;

// Returns a money literal as a QVariant, ready to serve as a column value; s() does the same for
// UTF-8 text.
QVariant m(const char *amount) { return QVariant::fromValue(Money::parse(QString::fromLatin1(amount))); }
QVariant s(const char *text) { return QVariant(QString::fromUtf8(text)); }

// Keeps only letters and digits, in upper case: "W 712/75" gives "W71275" and "ШРУС-2108" gives
// "ШРУС2108". Non-Latin letters count as letters too.
QString shortNumber(const QString &partNumber)
{
    QString out;
    for (QChar c : partNumber)
        if (c.isLetterOrNumber())
            out += c.toUpper();
    return out;
}

// Draws eight characters from the system generator. sizeof counts the terminating zero, hence the
// -1, so bounded() yields an index from 0 to 30 over the 31 characters.
QString randomPassword()
{
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    QString pw;
    for (int i = 0; i < 8; ++i)
        pw += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return pw;
}

// One catalogue row. cross groups interchangeable numbers, price and roznica are decimal literals,
// and stock holds the counts for WH0 to WH3 in that order.
struct Part
{
    const char *supplier;
    const char *number;
    const char *group;
    const char *name;
    int cross;
    const char *price;   // purchase price
    const char *roznica; // retail with VAT
    int stock[4];
};

// Interchangeable numbers share a cross number; several suppliers carry the same families.
const Part parts[] = {
    {"AVT", "W 712/75", "FLT", "Фильтр масляный MANN", 1, "92.40", "138.00", {12, 4, 0, 2}},
    {"ELT", "OC 90", "FILTR", "Фильтр масляный KNECHT", 1, "88.10", "131.50", {5, 0, 3, 0}},
    {"VIP", "0 451 103 316", "OILF", "Фильтр масляный BOSCH", 1, "85.00", "129.90", {0, 7, 0, 0}},
    {"AVT", "C 2029", "FLT", "Фильтр воздушный MANN", 2, "110.00", "165.00", {3, 0, 0, 1}},
    {"ELT", "LX 1211", "FILTR", "Фильтр воздушный MAHLE", 2, "104.50", "158.40", {0, 2, 0, 0}},
    {"AVT", "0 986 494 034", "BRK", "Колодки тормозные передние BOSCH", 3, "520.00", "780.00", {6, 2, 1, 0}},
    {"ELT", "GDB1330", "TORM", "Колодки тормозные передние TRW", 3, "498.00", "749.00", {4, 0, 0, 3}},
    {"VIP", "FDB1323", "BRAKE", "Колодки тормозные передние FERODO", 3, "475.60", "715.00", {0, 0, 8, 0}},
    {"AVT", "DF4180", "BRK", "Диск тормозной TRW", 4, "690.00", "1035.00", {2, 1, 0, 0}},
    {"VIP", "09.9145.10", "BRAKE", "Диск тормозной BREMBO", 4, "720.30", "1080.00", {0, 0, 2, 0}},
    {"AVT", "333114", "SUSP", "Амортизатор передний KYB", 5, "1240.00", "1860.00", {2, 0, 0, 0}},
    {"ELT", "22-045000", "PODV", "Амортизатор передний BILSTEIN", 5, "1415.00", "2120.00", {0, 1, 0, 0}},
    {"AVT", "6PK1153", "ELEC", "Ремень поликлиновой GATES", 6, "210.00", "315.00", {9, 3, 0, 4}},
    {"ELT", "6PK1150", "ELEKTR", "Ремень поликлиновой CONTITECH", 6, "198.00", "299.00", {0, 0, 0, 0}},
    {"VIP", "FR7DC+", "ZAZH", "Свеча зажигания BOSCH", 7, "48.00", "72.00", {40, 20, 10, 0}},
    {"AVT", "BKR6E", "ELEC", "Свеча зажигания NGK", 7, "52.00", "78.00", {30, 0, 0, 12}},
    {"ELT", "ШРУС-2108", "PODV", "ШРУС наружный ВАЗ 2108", 8, "380.00", "570.00", {5, 0, 0, 0}},
    {"VIP", "2108-2215012", "PODV2", "ШРУС наружный ВАЗ 2108 (ориг.)", 8, "410.00", "615.00", {0, 3, 0, 0}},
};

struct GroupRow
{
    const char *code, *supplier, *name;
    int discount;
};

// Supplier groups with their discounts. Each code and supplier pair matches the group of the parts
// above, and PODVE is used by no part.
const GroupRow groups[] = {
    {"FLT", "AVT", "Фильтры", 25},          {"BRK", "AVT", "Тормозная система", 30},
    {"SUSP", "AVT", "Подвеска", 20},        {"ELEC", "AVT", "Электрика", 15},
    {"FILTR", "ELT", "Фильтры", 22},        {"TORM", "ELT", "Тормоза", 28},
    {"PODV", "ELT", "Подвеска и трансмиссия", 18}, {"ELEKTR", "ELT", "Электрооборудование", 12},
    {"OILF", "VIP", "Масляные фильтры", 20}, {"BRAKE", "VIP", "Тормозная система", 25},
    {"ZAZH", "VIP", "Системы зажигания", 35}, {"PODV2", "VIP", "Подвеска", 15},
    {"PODVE", "VIP", "Подвеска (особая группа)", 33},
};

// Shorthand over one store and the acting manager for plain inserts, skltovar units and operation
// log entries.
class Builder
{
public:
    Builder(Store &store, const QString &manager) : m_store(store), m_manager(manager) {}

    void row(const char *table, const Row &values) { RowWriter::insert(m_store, QString::fromLatin1(table), values); }

    // Writes one skltovar row with the part's identity, the given state and warehouse WH0,
    // followed by the extra columns, and returns its RECNO. The cross number is zero-padded to ten
    // digits, so cross 3 becomes "0000000003".
    qint64 unit(const Part &p, State state, const Row &extra)
    {
        Row r = {{QStringLiteral("SUPPLIER"), s(p.supplier)},
                 {QStringLiteral("PARTNUMBER"), s(p.number)},
                 {QStringLiteral("GROUPCODE"), s(p.group)},
                 {QStringLiteral("PARTNAME"), s(p.name)},
                 {QStringLiteral("STATE"), UnitState::letter(state)},
                 {QStringLiteral("SO_SKLADA"), s("WH0")},
                 {QStringLiteral("CROSSNUMBER"), QStringLiteral("%1").arg(p.cross, 10, 10, QLatin1Char('0'))}};
        r += extra;
        return RowWriter::insertReturning(m_store, QStringLiteral("skltovar"), r, QStringLiteral("RECNO"));
    }

    // Logs under who, or under the builder's manager when who is empty.
    void log(const QString &text, qint64 unit, const QString &who = {})
    {
        OperationLog::append(m_store, who.isEmpty() ? m_manager : who, text, unit);
    }

    Store &m_store;
    QString m_manager;
};

// Gives the retail price without VAT: 138.00 * 100 / 120 = 115.00.
Money vatLess(const char *roznica) { return Money::parse(QString::fromLatin1(roznica)).mulDivToKopecks(100, 120); }

} // namespace

// Returns the five demo users in an order that fill() depends on. Index 2 is the manager, index 4
// logs bank payments, and the first user logs the program start. An empty password gives each user
// a separate random password, because pw() is called once per entry.
QList<DemoUser> DemoShop::users(const QString &password)
{
    auto pw = [&] { return password.isEmpty() ? randomPassword() : password; };
    return {
        {QStringLiteral("Admin"), QStringLiteral("Администратор"), QStringLiteral("A"), pw()},
        {QStringLiteral("director"), QStringLiteral("Коваленко П.С."), QStringLiteral("D"), pw()},
        {QStringLiteral("ivanov"), QStringLiteral("Иванов И.И."), QStringLiteral("M"), pw()},
        {QStringLiteral("petrenko"), QStringLiteral("Петренко О.В."), QStringLiteral("M"), pw()},
        {QStringLiteral("buh"), QStringLiteral("Сидоренко Н.А."), QStringLiteral("B"), pw()},
    };
}

// Nothing below is committed until tx.commit() at the very end, so the demo is written as one
// unit.
void DemoShop::fill(Store &store, const QList<DemoUser> &users)
{
    Transaction tx(store);
    // QList::value() returns an empty name when fewer than three users are given.
    const QString manager = users.value(2).name;
    Builder b(store, manager);
    const QDate today = QDate::currentDate();
    // now stamps the price rows' DATA, while today anchors every relative date below.
    const QDateTime now = QDateTime::currentDateTime();

    // Admin gets no salesman row. The other users are stored with a hashed password and their
    // level letter.
    for (const DemoUser &u : users) {
        if (u.name == QLatin1String("Admin"))
            continue;
        b.row("salesman", {{QStringLiteral("NAME"), u.name}, {QStringLiteral("FLN"), u.fullName},
                           {QStringLiteral("PASS"), Passwords::hash(u.password)}, {QStringLiteral("LEVEL"), u.level}});
    }

    // The field order matters. The second owner below overwrites entries 0 to 3 by index, and the
    // settings update starts at index 1 so that it skips ID.
    const Row firm = {{QStringLiteral("ID"), s("1")},
                      {QStringLiteral("NAMESHORT"), s("ТОВ \"Автодеталь\"")},
                      {QStringLiteral("NAMELONG1"), s("Товариство з обмеженою відповідальністю")},
                      {QStringLiteral("NAMELONG2"), s("\"Автодеталь-Сервіс\"")},
                      {QStringLiteral("ADRES"), s("м. Київ, вул. Борщагівська, 154")},
                      {QStringLiteral("PHONES"), s("(044) 455-12-34, 455-12-35")},
                      {QStringLiteral("ZKPO"), s("32145678")},
                      {QStringLiteral("RR"), s("26004012345678")},
                      {QStringLiteral("BANK"), s("АТ \"Приватбанк\", м. Київ")},
                      {QStringLiteral("MFO"), s("300711")},
                      {QStringLiteral("COD_NDS"), s("321456726591")},
                      {QStringLiteral("COD_SVID"), s("100276543")},
                      {QStringLiteral("RR_PDV"), s("26418012345678")},
                      {QStringLiteral("SKLAD"), s("WH0")},
                      {QStringLiteral("NDS"), 20},
                      {QStringLiteral("DISCOUNTLIMIT"), 5},
                      {QStringLiteral("TRANSPRASH_W_NDS"), m("60.00")}};
    b.row("owners", firm);
    // A copy of the firm with its ID, short name and both long-name lines replaced; every other
    // field stays the firm's.
    Row second = firm;
    second[0].second = s("2");
    second[1].second = s("ФОП Коваленко П.С.");
    second[2].second = s("Фізична особа-підприємець");
    second[3].second = s("Коваленко Петро Семенович");
    b.row("owners", second);
    {
        // Builds "NAMESHORT = :p1, NAMELONG1 = :p2, ..." from every firm field except ID. The
        // statement has no WHERE, so every row of settings receives these values.
        QStringList sets;
        for (int i = 1; i < firm.size(); ++i)
            sets << QStringLiteral("%1 = :p%2").arg(firm[i].first).arg(i);
        SqlQuery q(store, QStringLiteral("UPDATE settings SET ") + sets.join(QStringLiteral(", ")));
        // Each value is bound with the type that the settings schema gives its column.
        for (int i = 1; i < firm.size(); ++i)
            q.bindAs(QStringLiteral("p%1").arg(i), Schema::require(QStringLiteral("settings")).column(firm[i].first)->type,
                     firm[i].second);
        q.exec();
    }

    const char *cities[][2] = {{"KV", "Киев"}, {"KH", "Харьков"}, {"OD", "Одесса"}, {"DN", "Днепр"}};
    // These city codes are what the warehouses below refer to in GORODID.
    for (auto &c : cities)
        b.row("gorod", {{QStringLiteral("ID"), s(c[0])}, {QStringLiteral("GORODNAME"), s(c[1])}});
    // Each warehouse has its delivery time, priority, view index and city. Only WH0 is marked
    // main, which matches the firm's SKLAD.
    const struct { const char *id; int srok, prio; bool main; int view; const char *city; } whs[] = {
        {"WH0", 1, 1, true, 0, "KV"}, {"WH1", 2, 2, false, 1, "KH"}, {"WH2", 3, 4, false, 2, "OD"},
        {"WH3", 2, 3, false, 3, "DN"}};
    for (auto &w : whs)
        b.row("sklady", {{QStringLiteral("ID"), s(w.id)}, {QStringLiteral("SROK"), w.srok},
                         {QStringLiteral("PRIORITET"), w.prio}, {QStringLiteral("MAIN"), w.main},
                         {QStringLiteral("VIEWINDEX"), w.view}, {QStringLiteral("GORODID"), s(w.city)}});

    // VIP is the only supplier stored with SHOW false.
    const struct { const char *code, *name, *address, *ipn; bool show; } suppliers[] = {
        {"AVT", "Автотехнология", "м. Київ, пр. Перемоги, 67", "301234526592", true},
        {"ELT", "Элит-Украина", "м. Київ, вул. Лугова, 12", "302345626593", true},
        {"VIP", "Випос", "м. Харків, вул. Полтавський шлях, 5", "303456726594", false}};
    for (auto &sp : suppliers)
        b.row("supplier", {{QStringLiteral("SUPPLIER"), s(sp.code)}, {QStringLiteral("NAME"), s(sp.name)},
                           {QStringLiteral("SHOW"), sp.show}, {QStringLiteral("ADDRESS"), s(sp.address)},
                           {QStringLiteral("PREFIX"), s("044")}, {QStringLiteral("PHONE"), s("4561234")},
                           {QStringLiteral("EMAIL"), s("sales@example.ua")}, {QStringLiteral("RATE"), 1.0},
                           {QStringLiteral("IPN"), s(sp.ipn)}, {QStringLiteral("NOTE"), s("Поставка ежедневно")}});
    for (auto &g : groups)
        b.row("groups", {{QStringLiteral("CODE"), s(g.code)}, {QStringLiteral("SUPPLIER"), s(g.supplier)},
                         {QStringLiteral("NAME"), s(g.name)}, {QStringLiteral("DISCOUNT"), g.discount}});
    b.row("egroups", {{QStringLiteral("CODE"), s("PODV2")}, {QStringLiteral("SUPPLIER"), s("VIP")},
                      {QStringLiteral("PARTNUMBER"), s("2108-2215012")}});
    b.row("xgroups", {{QStringLiteral("ORIGINALCODE"), s("FILTERS")}, {QStringLiteral("SUPPLIER"), s("AVT")},
                      {QStringLiteral("NEWCODE"), s("FLT")}});

    const char *supNames[][2] = {{"AVT", "Автотехнология"}, {"ELT", "Элит-Украина"}, {"VIP", "Випос"}};
    // Gives the supplier's display name for a price row's SUPNAME, or a null QVariant for a code
    // not in the list.
    auto supName = [&](const char *code) {
        for (auto &n : supNames)
            if (qstrcmp(n[0], code) == 0)
                return s(n[1]);
        return QVariant();
    };
    // A part number gets one cross row even if it appears in parts more than once; its
    // SHORTPARTNUMBER is the shortNumber() form.
    QSet<QString> crossed;
    for (const Part &p : parts) {
        const QString num = QString::fromUtf8(p.number);
        const QString cross = QStringLiteral("%1").arg(p.cross, 10, 10, QLatin1Char('0'));
        if (!crossed.contains(num)) {
            crossed.insert(num);
            b.row("cross", {{QStringLiteral("PARTNUMBER"), num}, {QStringLiteral("SHORTPARTNUMBER"), shortNumber(num)},
                            {QStringLiteral("CROSSNUMBER"), cross}});
        }
        // Writes one price row per part. WH0 to WH3 come from the part's stock and WH4 to WH8 are
        // written as 0, so all nine warehouse columns are set.
        Row r = {{QStringLiteral("SUPPLIER"), s(p.supplier)}, {QStringLiteral("PARTNUMBER"), num},
                 {QStringLiteral("GROUPCODE"), s(p.group)}, {QStringLiteral("PARTNAME"), s(p.name)},
                 {QStringLiteral("CROSSNUMBER"), cross}, {QStringLiteral("PRICE"), m(p.price)},
                 {QStringLiteral("ROZNICA"), m(p.roznica)}, {QStringLiteral("SUPNAME"), supName(p.supplier)},
                 {QStringLiteral("DATA"), now}, {QStringLiteral("PRICEDATA"), today.addDays(-2)}};
        for (int i = 0; i < 4; ++i)
            r.append({QStringLiteral("WH%1").arg(i), p.stock[i]});
        for (int i = 4; i <= 8; ++i)
            r.append({QStringLiteral("WH%1").arg(i), 0});
        b.row("price", r);
    }
    // A retired price row: kept until an import reuses it, never shown.
    b.row("price", {{QStringLiteral("SUPPLIER"), s("AVT")}, {QStringLiteral("PARTNUMBER"), s("W 920/21")},
                    {QStringLiteral("GROUPCODE"), s("FLT")}, {QStringLiteral("PARTNAME"), s("Фильтр масляный (снят)")},
                    {QStringLiteral("CROSSNUMBER"), RetiredCross::number()}, {QStringLiteral("PRICE"), m("70.00")},
                    {QStringLiteral("ROZNICA"), m("105.00")}, {QStringLiteral("SUPNAME"), s("Автотехнология")},
                    {QStringLiteral("DATA"), now}, {QStringLiteral("PRICEDATA"), today.addDays(-30)}});
    // The retired number still gets a cross row of its own, under cross number 9, which no entry
    // of parts uses.
    b.row("cross", {{QStringLiteral("PARTNUMBER"), s("W 920/21")}, {QStringLiteral("SHORTPARTNUMBER"), s("W92021")},
                    {QStringLiteral("CROSSNUMBER"), s("0000000009")}});

    // These are dictionary rows only; the clients below refer to these regions by name.
    for (const char *r : {"Киев", "Киевская обл.", "Харьков", "Одесса"})
        b.row("region", {{QStringLiteral("RNAME"), s(r)}});
    for (const char *c : {"ВАЗ 2108", "ВАЗ 2110", "Daewoo Lanos", "Volkswagen Passat B5", "Toyota Camry",
                          "Skoda Octavia", "Renault Logan"})
        b.row("carsdict", {{QStringLiteral("CARSNAME"), s(c)}});

    const struct { const char *name, *type, *contact, *phones; int kredit; const char *region; } clients[] = {
        {"Петров Сергей Николаевич", "Частное лицо", "", "(067) 123-45-67", 0, "Киев"},
        {"СТО \"Автомастер\"", "СТО", "Бондаренко В.", "(044) 501-22-33", 14, "Киев"},
        {"Магазин \"Запчасти на Левом\"", "Магазин", "Гриценко А.", "(044) 566-77-88", 7, "Киевская обл."},
        {"ТОВ \"Транслогистик\"", "Корпоративный", "Мельник О.", "(057) 700-11-22", 30, "Харьков"},
        {"ФОП Ткаченко (партнер)", "Партнер", "Ткаченко Ю.", "(048) 799-00-11", 21, "Одесса"}};
    // The IDs come back in the order of clients. Indexes 0 to 4 below are therefore the private
    // client, the STO, the shop, the corporate client and the partner.
    QList<qint64> clientIds;
    for (auto &c : clients)
        clientIds << RowWriter::insertReturning(
            store, QStringLiteral("clients"),
            {{QStringLiteral("NAME"), s(c.name)}, {QStringLiteral("TYPE"), s(c.type)},
             {QStringLiteral("CONTACTER"), s(c.contact)}, {QStringLiteral("PHONES"), s(c.phones)},
             {QStringLiteral("ADDRESS"), s("м. Київ")}, {QStringLiteral("KREDIT"), c.kredit},
             {QStringLiteral("SM_FLN"), manager}, {QStringLiteral("REGION"), s(c.region)},
             {QStringLiteral("NOTES"), s("")}},
            QStringLiteral("ID"));
    const qint64 privateClient = clientIds[0], sto = clientIds[1], shop = clientIds[2], corp = clientIds[3],
                 partner = clientIds[4];
    // Each client's discounts per supplier group. orderCols below takes its discount as an
    // argument and does not read this table.
    const struct { qint64 client; const char *code, *supplier, *name; int discount; } discounts[] = {
        {sto, "FLT", "AVT", "Фильтры", 10},       {sto, "BRK", "AVT", "Тормозная система", 12},
        {shop, "FLT", "AVT", "Фильтры", 15},      {shop, "FILTR", "ELT", "Фильтры", 12},
        {corp, "TORM", "ELT", "Тормоза", 8},      {partner, "BRK", "AVT", "Тормозная система", 20},
        {partner, "ZAZH", "VIP", "Системы зажигания", 25}, {privateClient, "ELEC", "AVT", "Электрика", 3}};
    for (auto &d : discounts)
        b.row("discount", {{QStringLiteral("CLIENT"), d.client}, {QStringLiteral("CODE"), s(d.code)},
                           {QStringLiteral("SUPPLIER"), s(d.supplier)}, {QStringLiteral("NAME"), s(d.name)},
                           {QStringLiteral("DISCOUNT"), d.discount}});
    // Cars for the private client and the corporate client; the second car leaves ENGINENR unset.
    b.row("cars", {{QStringLiteral("CAR"), s("ВАЗ 2108")}, {QStringLiteral("CLIENT"), privateClient},
                   {QStringLiteral("CARENR"), s("XTA210800K1234567")}, {QStringLiteral("ENGINENR"), s("2108-123456")},
                   {QStringLiteral("ENGINEVOL"), s("1.3")}, {QStringLiteral("PRODUCTYR"), s("1992")},
                   {QStringLiteral("AIRCOND"), false}, {QStringLiteral("GAS"), s("Бензин - карбюратор")},
                   {QStringLiteral("BRAKEFRONT"), s("Дисковый")}, {QStringLiteral("BRAKEBACK"), s("Барабанный")},
                   {QStringLiteral("ABS"), false}, {QStringLiteral("KPP"), s("Механика - 4 ст")},
                   {QStringLiteral("HIDROAMPL"), false}});
    b.row("cars", {{QStringLiteral("CAR"), s("Skoda Octavia")}, {QStringLiteral("CLIENT"), corp},
                   {QStringLiteral("CARENR"), s("TMBBS21Z0X2012345")}, {QStringLiteral("ENGINEVOL"), s("1.8T")},
                   {QStringLiteral("PRODUCTYR"), s("2004")}, {QStringLiteral("AIRCOND"), true},
                   {QStringLiteral("GAS"), s("Бензин - турбо инжектор")}, {QStringLiteral("BRAKEFRONT"), s("Дисковый")},
                   {QStringLiteral("BRAKEBACK"), s("Дисковый")}, {QStringLiteral("ABS"), true},
                   {QStringLiteral("KPP"), s("Механика - 5 ст")}, {QStringLiteral("HIDROAMPL"), true}});

    // Two incoming invoices bring the stock; their units then travel through every state.
    const QDate inv1Date = today.addDays(-40), inv2Date = today.addDays(-12);
    // Two incoming invoice numbers from the PR counter; inv1 is dated 40 days ago and inv2 12 days
    // ago.
    const QString inv1 = Counters::format(Counters::next(store, Counter::PR));
    const QString inv2 = Counters::format(Counters::next(store, Counter::PR));
    struct Line { const Part *part; int count; const QString *num; QDate date; const char *supplierNr; };
    // The lines point into parts by index. inv1 holds 6 of W 712/75, 4 of 0 986 494 034 and 2 of
    // 333114. inv2 holds 3 of 6PK1153, 8 of BKR6E and 2 of DF4180. That makes 25 units in all.
    const Line lines[] = {{&parts[0], 6, &inv1, inv1Date, "РН-004512"}, {&parts[5], 4, &inv1, inv1Date, "РН-004512"},
                          {&parts[10], 2, &inv1, inv1Date, "РН-004512"}, {&parts[12], 3, &inv2, inv2Date, "РН-005230"},
                          {&parts[15], 8, &inv2, inv2Date, "РН-005230"}, {&parts[8], 2, &inv2, inv2Date, "РН-005230"}};
    QMap<QString, Money> invoiceSums;
    QList<QPair<qint64, const Part *>> stockUnits;
    // Each line writes one prihtovar row holding the count, then one OnStock skltovar unit per
    // piece, appended to stockUnits in line order. PRICE_W_NDS is net * 120 / 100, so 92.40 gives
    // 110.88.
    for (const Line &l : lines) {
        const Money net = Money::parse(QString::fromLatin1(l.part->price));
        b.row("prihtovar", {{QStringLiteral("PRIH_NAKL_TYPE"), s("ПР")}, {QStringLiteral("PRIH_NAKL_DATA"), l.date},
                            {QStringLiteral("PRIH_NAKL_NUM"), *l.num}, {QStringLiteral("PARTNUMBER"), s(l.part->number)},
                            {QStringLiteral("GROUPCODE"), s(l.part->group)}, {QStringLiteral("PARTNAME"), s(l.part->name)},
                            {QStringLiteral("PARTCOUNT"), l.count}, {QStringLiteral("PRICE_WO_NDS"), QVariant::fromValue(net)},
                            {QStringLiteral("PRICE_W_NDS"), QVariant::fromValue(net.mulDivToKopecks(120, 100))},
                            {QStringLiteral("CROSSNUMBER"), QStringLiteral("%1").arg(l.part->cross, 10, 10, QLatin1Char('0'))}});
        // Net value is summed per invoice number: inv1 = 6 * 92.40 + 4 * 520.00 + 2 * 1240.00 =
        // 5114.40.
        invoiceSums[*l.num] += net * l.count;
        for (int i = 0; i < l.count; ++i)
            stockUnits.append({b.unit(*l.part, State::OnStock,
                                      {{QStringLiteral("PRICE_WO_NDS_VHOD"), QVariant::fromValue(net)},
                                       {QStringLiteral("PRIH_NAKL_TYPE"), s("ПР")},
                                       {QStringLiteral("PRIH_NAKL_NUM"), *l.num},
                                       {QStringLiteral("PRIH_NAKL_DATA"), l.date},
                                       {QStringLiteral("PRIH_NAKL_SUPP"), s(l.supplierNr)}}),
                               l.part});
        }
    // Writes one invoice header per number, with VAT at 20/100 of the sum: 5114.40 gives 1022.88
    // for inv1, and inv2's 2426.00 gives 485.20. Both headers name supplier AVT.
    for (const auto &[num, date, supNr] : {std::tuple{inv1, inv1Date, "РН-004512"}, std::tuple{inv2, inv2Date, "РН-005230"}}) {
        const Money sum = invoiceSums[num];
        b.row("prihnakl", {{QStringLiteral("PRIH_NAKL_TYPE"), s("ПР")}, {QStringLiteral("PRIH_NAKL_DATA"), date},
                           {QStringLiteral("PRIH_NAKL_NUM"), num}, {QStringLiteral("SUPPLIER"), s("AVT")},
                           {QStringLiteral("SUPPLIERNUMBER"), s(supNr)}, {QStringLiteral("SUMMA_WO_NDS"), QVariant::fromValue(sum)},
                           {QStringLiteral("TRANSPRASH"), m("0")}, {QStringLiteral("OTSROCHKA"), 14},
                           {QStringLiteral("NDS"), QVariant::fromValue(sum.mulDivToKopecks(20, 100))}});
    }

    // Move received units on through their lives. Each step sets the columns its phase owns.
    auto orderCols = [&](qint64 client, qint64 order, const Part &p, int discount, QDate date) {
        // orderCols returns the sale columns: the retail price without VAT, and the client price
        // after the discount percentage. W 712/75 at 138.00 retail gives 115.00, and with discount
        // 10 a client price of 103.50.
        const Money rozn = vatLess(p.roznica);
        return Row{{QStringLiteral("CLIENT_NR"), client}, {QStringLiteral("ORDER_NR"), order},
                   {QStringLiteral("ORDER_DATA"), date}, {QStringLiteral("CLIENT_DISCOUNT"), discount},
                   {QStringLiteral("PRICE_WO_NDS_ROZN"), QVariant::fromValue(rozn)},
                   {QStringLiteral("PRICE_WO_NDS_CL"), QVariant::fromValue(rozn.mulDivToKopecks(100 - discount, 100))},
                   {QStringLiteral("MANAGER"), manager}};
    };
    // Updates one skltovar row with the given columns as :p0, :p1 and so on, each bound as the
    // skltovar schema's column type. The column names come only from this code's own literals.
    auto update = [&](qint64 recno, const Row &cols) {
        QStringList sets;
        for (int i = 0; i < cols.size(); ++i)
            sets << QStringLiteral("%1 = :p%2").arg(cols[i].first).arg(i);
        SqlQuery q(store, QStringLiteral("UPDATE skltovar SET %1 WHERE RECNO = :recno").arg(sets.join(QStringLiteral(", "))));
        const TableDef &t = Schema::require(QStringLiteral("skltovar"));
        for (int i = 0; i < cols.size(); ++i)
            q.bindAs(QStringLiteral("p%1").arg(i), t.column(cols[i].first)->type, cols[i].second);
        q.bind(QStringLiteral("recno"), recno).exec();
    };
    // take() hands out stockUnits strictly in order. R takes units 0 and 1, B takes unit 2, the
    // six life states take 3 to 8, P takes 9 and 10, and X takes 11. Units 3 to 5 are W 712/75 and
    // 6 to 8 are 0 986 494 034, while units 12 to 24 stay on stock. Taking more than 25 would run
    // past the list.
    int next = 0;
    auto take = [&]() { return stockUnits[next++]; };

    // R: reserved for the STO.
    const qint64 order1 = Counters::next(store, Counter::Order);
    for (int i = 0; i < 2; ++i) {
        auto [recno, p] = take();
        Row r = orderCols(sto, order1, *p, 10, today.addDays(-3));
        r.append({QStringLiteral("STATE"), s("R")});
        update(recno, r);
        b.log(OperationLog::addOrder(order1, sto), recno);
    }
    // B: reserved and put into the hand-over basket.
    {
        auto [recno, p] = take();
        Row r = orderCols(sto, order1, *p, 10, today.addDays(-3));
        r.append({QStringLiteral("STATE"), s("B")});
        update(recno, r);
        b.log(OperationLog::addOrder(order1, sto), recno);
    }
    // K, T, O, N and Y: issued to the shop client on a delivery note, some paid.
    const qint64 order2 = Counters::next(store, Counter::Order);
    // One delivery note, one issue date ten days ago and one cheque serve all six units. The order
    // date is the day before issue, and payment is expected seven days after issue.
    const QString note1 = Counters::format(Counters::next(store, Counter::RashNakl));
    const QDate issued = today.addDays(-10);
    const QString cheque = Counters::format(Counters::next(store, Counter::Cheque));
    // Two Issued units, one PaymentBasket, one PaidBank and two PaidCash.
    const State lifeStates[] = {State::Issued, State::Issued, State::PaymentBasket, State::PaidBank, State::PaidCash,
                                State::PaidCash};
    qint64 refundSource = 0;
    const Part *refundPart = nullptr;
    for (State st : lifeStates) {
        auto [recno, p] = take();
        Row r = orderCols(shop, order2, *p, 15, issued.addDays(-1));
        r.append({QStringLiteral("STATE"), UnitState::letter(st)});
        r.append({QStringLiteral("RASH_NAKL_NUM"), note1});
        r.append({QStringLiteral("D_POLUCHENIA_CL"), issued});
        r.append({QStringLiteral("D_OPLATY_CL_ORIENTIR"), issued.addDays(7)});
        b.log(OperationLog::addOrder(order2, shop), recno);
        b.log(OperationLog::addRashNakl(note1, shop), recno);
        // A bank payment is dated three days after issue and is logged under the fifth user, not
        // the manager.
        if (st == State::PaidBank) {
            r.append({QStringLiteral("D_OPLATY_CL"), issued.addDays(3)});
            b.log(OperationLog::addBankPayment(note1, order2, shop), recno, users.value(4).name);
        } else if (st == State::PaidCash) {
            // A cash payment is dated the day after issue and uses the shared cheque. refundSource
            // is overwritten each time, so it ends as the second PaidCash unit: unit 8, a 0 986
            // 494 034.
            r.append({QStringLiteral("D_OPLATY_CL"), issued.addDays(1)});
            r.append({QStringLiteral("CHEQUE_NR"), cheque});
            b.log(OperationLog::addCashPayment(cheque, shop), recno);
            refundSource = recno;
            refundPart = p;
        }
        // The row is written once, after all the columns for its state have been collected.
        update(recno, r);
    }
    // Y and its new S: the last cash-paid unit came back.
    {
        // Reads back the sold unit's client price and incoming invoice so that the refund and the
        // returned unit can copy them. This relies on lifeStates holding a PaidCash; otherwise
        // refundSource stays 0.
        SqlQuery q(store, QStringLiteral("SELECT PRICE_WO_NDS_CL, PRICE_WO_NDS_VHOD, PRIH_NAKL_NUM, PRIH_NAKL_DATA "
                                         "FROM skltovar WHERE RECNO = :r"));
        q.bind(QStringLiteral("r"), refundSource).exec();
        q.next();
        const Money cl = q.money(QStringLiteral("PRICE_WO_NDS_CL"));
        Row y = orderCols(shop, order2, *refundPart, 15, issued.addDays(-1));
        // The client price from orderCols is replaced by the negated price actually charged.
        // 780.00 retail gives 650.00 without VAT and 552.50 after 15 %, so the refund row carries
        // -552.50.
        y.removeIf([](const auto &c) { return c.first == QLatin1String("PRICE_WO_NDS_CL"); });
        y += {{QStringLiteral("PRICE_WO_NDS_CL"), QVariant::fromValue(-cl)},
              {QStringLiteral("PRICE_WO_NDS_VHOD"), QVariant::fromValue(q.money(QStringLiteral("PRICE_WO_NDS_VHOD")))},
              {QStringLiteral("RASH_NAKL_NUM"), note1}, {QStringLiteral("D_POLUCHENIA_CL"), issued},
              {QStringLiteral("D_OPLATY_CL"), today.addDays(-2)}, {QStringLiteral("CHEQUE_NR"), cheque},
              {QStringLiteral("PRIH_NAKL_TYPE"), s("ПР")}, {QStringLiteral("PRIH_NAKL_NUM"), q.text(QStringLiteral("PRIH_NAKL_NUM"))},
              {QStringLiteral("PRIH_NAKL_DATA"), q.date(QStringLiteral("PRIH_NAKL_DATA"))}};
        // The refund is a new Refund row logged against the cheque; the original PaidCash unit
        // keeps its state.
        const qint64 refund = b.unit(*refundPart, State::Refund, y);
        b.log(OperationLog::returnCheque(cheque, shop), refund);
        // A further new OnStock unit of the same part, with the same incoming price, invoice and
        // order, is the piece back on the shelf.
        b.unit(*refundPart, State::OnStock,
               {{QStringLiteral("PRICE_WO_NDS_VHOD"), QVariant::fromValue(q.money(QStringLiteral("PRICE_WO_NDS_VHOD")))},
                {QStringLiteral("ORDER_NR"), order2}, {QStringLiteral("ORDER_DATA"), issued.addDays(-1)},
                {QStringLiteral("PRIH_NAKL_TYPE"), s("ПР")}, {QStringLiteral("PRIH_NAKL_NUM"), q.text(QStringLiteral("PRIH_NAKL_NUM"))},
                {QStringLiteral("PRIH_NAKL_DATA"), q.date(QStringLiteral("PRIH_NAKL_DATA"))}});
    }
    // P: issued to the partner, overdue.
    {
        const qint64 order3 = Counters::next(store, Counter::Order);
        const QString note2 = Counters::format(Counters::next(store, Counter::RashNakl));
        for (int i = 0; i < 2; ++i) {
            auto [recno, p] = take();
            // The partner order is at discount 20, issued 34 days ago with payment due 13 days
            // ago, so both units are past due today.
            Row r = orderCols(partner, order3, *p, 20, today.addDays(-35));
            r += {{QStringLiteral("STATE"), s("P")}, {QStringLiteral("RASH_NAKL_NUM"), note2},
                  {QStringLiteral("D_POLUCHENIA_CL"), today.addDays(-34)},
                  {QStringLiteral("D_OPLATY_CL_ORIENTIR"), today.addDays(-13)}};
            update(recno, r);
            b.log(OperationLog::addOrder(order3, partner), recno);
            b.log(OperationLog::addRashNakl(note2, partner), recno);
        }
    }
    // X: returned to the supplier on a return note.
    {
        // Unit 11 goes back to the supplier with its return note columns set. The vozvnakl header
        // totals that one unit's net price plus 20/100 VAT: 1240.00 and 248.00 for 333114.
        const QString vozv = Counters::format(Counters::next(store, Counter::VR));
        const QDate vozvDate = today.addDays(-5);
        auto [recno, p] = take();
        update(recno, {{QStringLiteral("STATE"), s("X")}, {QStringLiteral("VOZV_NAKL_TYPE"), s("ВР")},
                       {QStringLiteral("VOZV_NAKL_NUM"), vozv}, {QStringLiteral("VOZV_NAKL_DATA"), vozvDate}});
        const Money net = Money::parse(QString::fromLatin1(p->price));
        b.row("vozvnakl", {{QStringLiteral("VOZV_NAKL_TYPE"), s("ВР")}, {QStringLiteral("VOZV_NAKL_NUM"), vozv},
                           {QStringLiteral("VOZV_NAKL_DATA"), vozvDate}, {QStringLiteral("SUPPLIER"), s(p->supplier)},
                           {QStringLiteral("SUMMA_WO_NDS"), QVariant::fromValue(net)},
                           {QStringLiteral("NDS"), QVariant::fromValue(net.mulDivToKopecks(20, 100))}});
    }
    // Z and W: ordered from suppliers for the corporate client; the W ones are in a sent order file.
    {
        // These units are new rows, not taken from stock. One is a ToOrder unit of GDB1330 at
        // discount 8, expected in two days. Two are Ordered units of 22-045000 at discount 0 from
        // WH1, which were due four days ago.
        const qint64 order4 = Counters::next(store, Counter::Order);
        const Part &zp = parts[6], &wp = parts[11];
        const qint64 z = b.unit(zp, State::ToOrder, orderCols(corp, order4, zp, 8, today)
                                                       + Row{{QStringLiteral("D_POSTAVKI_ORIENTIR"), today.addDays(2)}});
        b.log(OperationLog::addOrder(order4, corp), z);
        for (int i = 0; i < 2; ++i) {
            const qint64 w = b.unit(wp, State::Ordered, orderCols(corp, order4, wp, 0, today.addDays(-6))
                                                           + Row{{QStringLiteral("SO_SKLADA"), s("WH1")},
                                                                 {QStringLiteral("D_POSTAVKI_ORIENTIR"), today.addDays(-4)}});
            b.log(OperationLog::addOrder(order4, corp), w);
        }
        // Writes the sendorders row for the Ordered units, at 17:05 on the day they were ordered.
        DemoOrders::sentOrder(store, QStringLiteral("ELT"), QDateTime(today.addDays(-6), QTime(17, 5)), manager);
    }

    // Each of these tables gets one row, except the two extra expense chart items under node 01.
    // The buhrashod document below books against the second of them, 01/01.
    b.row("preorder", {{QStringLiteral("SALESMAN"), manager}, {QStringLiteral("SUPPLIER"), s("VIP")},
                       {QStringLiteral("PARTNUMBER"), s("FR7DC+")}, {QStringLiteral("GROUPCODE"), s("ZAZH")},
                       {QStringLiteral("SUPNAME"), s("Випос")}, {QStringLiteral("PARTNAME"), s("Свеча зажигания BOSCH")},
                       {QStringLiteral("PRICE_W_NDS_ROZN"), m("72.00")}, {QStringLiteral("PCOUNT"), 4}});
    b.row("minsklad", {{QStringLiteral("PARTNUMBER"), s("W 712/75")}, {QStringLiteral("GROUPCODE"), s("FLT")},
                       {QStringLiteral("SUPPLIER"), s("AVT")}, {QStringLiteral("PARTNAME"), s("Фильтр масляный MANN")},
                       {QStringLiteral("MINCOUNT"), 4}});
    // The document numbers for the supplier payment and the expense come from the OR and WR
    // counters.
    b.row("oplpostav", {{QStringLiteral("SUPPLIER"), s("AVT")}, {QStringLiteral("DOC_TYPE"), s("ОР")},
                        {QStringLiteral("DOC_NUM"), Counters::format(Counters::next(store, Counter::OR))},
                        {QStringLiteral("DOC_DATA"), today.addDays(-20)}, {QStringLiteral("SUMMA_W_NDS"), m("2500.00")},
                        {QStringLiteral("NOTE"), s("Оплата по счету РН-004512")}});
    b.row("statrashod", {{QStringLiteral("NODE"), s("01")}, {QStringLiteral("ID"), s("00")}, {QStringLiteral("NAME"), s("Аренда")}});
    b.row("statrashod", {{QStringLiteral("NODE"), s("01")}, {QStringLiteral("ID"), s("01")}, {QStringLiteral("NAME"), s("Аренда магазина")}});
    b.row("buhrashod", {{QStringLiteral("DOC_TYPE"), s("РР")},
                        {QStringLiteral("DOC_NUM"), Counters::format(Counters::next(store, Counter::WR))},
                        {QStringLiteral("DOC_DATA"), today.addDays(-15)}, {QStringLiteral("STAT_NODE"), s("01")},
                        {QStringLiteral("STAT_ID"), s("01")}, {QStringLiteral("SUMMA_WO_NDS"), m("8000.00")},
                        {QStringLiteral("NOTE"), s("Аренда за месяц")}});
    // The order here matters. The return note in DemoPurchasingBooks needs state 'S' units, which
    // exist only from this point. DemoCashDesk then adds its own sale for the private client, and
    // DemoLostDemand searches the catalogue written above.
    DemoPurchasingBooks::fill(store, today);
    DemoCashDesk::fill(store, manager);
    DemoLostDemand::fill(store, manager, today);
    // The last log entry, under the first user, is written just before the whole demo is committed
    // at once.
    OperationLog::append(store, users.first().name, OperationLog::programStarted());
    tx.commit();
}
