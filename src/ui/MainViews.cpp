/*
 * Builds the table that describes the main window's views: captions, action names, grid columns,
 * and the functions that supply, open, refresh and change each view's list. The window's code
 * walks it through MainViews, as FollowStatus does to connect the lists to the status bar. The
 * functions for lists look up the data module or the deadline board when called, so the table can
 * be built before either exists, and callers must expect a null list. Commands are stored as
 * pointers to TFormMain methods and need a window to run on.
 */
#include "ui/MainViews.h"

#include "cuts/DeadlineBoard.h"
#include "db/DBMain.h"
#include "ui/Main.h"

namespace {

// A column title that sorts, and one that does not.
GridColumn S(const char *name, const char *title)
{
    // Field names are plain ASCII, but the titles hold Cyrillic, two bytes a letter in UTF-8;
    // fromLatin1 would turn each letter into two wrong characters.
    return {QString::fromLatin1(name), QString::fromUtf8(title), true, 0};
}
// Differs from S only in the third value, the sorting flag.
GridColumn N(const char *name, const char *title)
{
    return {QString::fromLatin1(name), QString::fromUtf8(title), false, 0};
}

// Each table number yields a separate plain function that can be stored in view.list. The window
// argument is unused here; it is in the signature for the deadline board, whose list belongs to
// the window. The result is null while there is no data module.
template <int Table>
TDataList *TableList(const TFormMain &)
{
    return DBModule ? DBModule->ListOf(Table) : nullptr;
}

// The method to call is a template argument, so OpenTable<&TDBModule::OpenUsers> is an ordinary
// function that needs no captured state. Without a data module it does nothing.
template <void (TDBModule::*Open)()>
void OpenTable(TFormMain &)
{
    if (DBModule)
        (DBModule->*Open)();
}

// Fills in the texts and columns only. The list, the commands and the options keep the defaults of
// TMainView until MakeViews sets them.
TMainView Table(const char *selector, const char *viewAction, const char *viewCaption, const char *insertAction,
                const char *insertCaption, const char *gridName, QList<GridColumn> columns)
{
    TMainView view;
    view.selectorCaption = QString::fromUtf8(selector);
    view.viewAction = QString::fromLatin1(viewAction);
    view.viewCaption = QString::fromUtf8(viewCaption);
    view.insertAction = QString::fromLatin1(insertAction);
    view.insertCaption = QString::fromUtf8(insertCaption);
    view.gridName = QString::fromLatin1(gridName);
    view.columns = std::move(columns);
    return view;
}

// The order of appending is the view's index: acts 0, felling sites 1, users 2, representatives 3,
// staff 4, job titles 5, powers 6, and the board 7, which must equal DeadlinesView. Inserting a
// view before the board shifts the later numbers, so that constant and other uses of the indexes
// have to change with it.
QList<TMainView> MakeViews()
{
    QList<TMainView> views;

    TMainView acts = Table("АКТЫ", "ViewActs", "Акты", "InsertAct", "Акт освидетельствования", "InspectionsGrid",
                           {S("ID_INSPECTION", "Код"), S("DATE", "Дата"), N("FORESTRY_NAME", "Лесхоз"),
                            N("SUBFORESTRY_NAME", "Лесничество"), N("COMPARTMENT", "Квартал"), S("STAND", "Выдел"),
                            N("AREA", "Площадь"), S("TYPE_NAME", "Вид"), S("CUTKIND_NAME", "Рубка"),
                            S("USER_NAME", "Лесопользователь")});
    // Three views name a layout section: acts, felling sites and the deadline board. The reference
    // views leave it at its default.
    acts.layoutSection = TFormMain::InspectionGridSection;
    acts.list = TableList<ActsId>;
    acts.add = &TFormMain::AddAct;
    acts.edit = &TFormMain::EditAct;
    acts.remove = &TFormMain::DeleteAct;
    views << acts;

    TMainView cuts = Table("ЛЕСОСЕКИ", "ViewCuts", "Лесосеки", "InsertCut", "Лесосека", "CutsGrid",
                           {S("ID_CUT", "Код"), S("YEAR", "Год"), S("FORESTRY_NAME", "Лесхоз"),
                            S("SUBFORESTRY_NAME", "Лесничество"), S("USER_NAME", "Лесопользователь"),
                            S("COMPARTMENT", "Квартал"), S("STAND", "Выдел"), S("CUT", "Лесосека"),
                            S("AREA", "Площадь"), S("VOLUME", "Объем"), S("PERMIT_NUMBER", "ЛБ"),
                            S("PERMIT_DATE", "ЛБ Дата"), S("CUT_END", "Окончание заготовки"),
                            S("FORWARD_END", "Окончание вывозки")});
    cuts.layoutSection = TFormMain::CutGridSection;
    // Set for the two views whose rows are felling sites, this one and the board.
    cuts.siteColours = true;
    cuts.list = TableList<CutsId>;
    cuts.add = &TFormMain::AddCut;
    cuts.edit = &TFormMain::EditCut;
    cuts.remove = &TFormMain::DeleteCut;
    views << cuts;

    TMainView users = Table("Лесопользователи", "ViewUsers", "Лесопользователи", "InsertUser", "Лесопользователь",
                            "UsersGrid", {S("ID_USER", "Код"), S("NAME", "Наименование")});
    // The forest users are the one view that changes this option; the others keep the default.
    users.multiSort = false;
    users.list = TableList<UsersId>;
    // Views 2 to 6 each set an open function for their table. The acts and the felling sites set
    // none.
    users.open = OpenTable<&TDBModule::OpenUsers>;
    users.add = &TFormMain::AddUser;
    users.edit = &TFormMain::EditUser;
    users.remove = &TFormMain::DeleteUser;
    views << users;

    // NAME is the person's own first name here, so the job title and the forest user come under
    // the separate field names PTNAME and UNAME.
    TMainView userPersons =
        Table("Представители", "ViewUserPersons", "Представители", "InsertUserPerson", "Представитель",
              "UserPersonsGrid",
              {S("ID_USERPERSON", "Код"), S("FAMILY_NAME", "Фамилия"), S("NAME", "Имя"), S("PATRO_NAME", "Отчество"),
               S("PTNAME", "Должность"), S("UNAME", "Лесопользователь")});
    userPersons.list = TableList<UserPersonsId>;
    userPersons.open = OpenTable<&TDBModule::OpenUserPersons>;
    userPersons.add = &TFormMain::AddUserPerson;
    userPersons.edit = &TFormMain::EditUserPerson;
    userPersons.remove = &TFormMain::DeleteUserPerson;
    views << userPersons;

    // The forestry comes as FNAME, since NAME again holds the first name.
    TMainView persons = Table("Сотрудники", "ViewPersons", "Сотрудники", "InsertPerson", "Сотрудник", "PersonsGrid",
                              {S("ID_PERSON", "Код"), S("FAMILY_NAME", "Фамилия"), S("NAME", "Имя"),
                               S("PATRO_NAME", "Отчество"), S("PTNAME", "Должность"), S("FNAME", "Лесхоз")});
    persons.list = TableList<PersonsId>;
    persons.open = OpenTable<&TDBModule::OpenPersons>;
    persons.add = &TFormMain::AddPerson;
    persons.edit = &TFormMain::EditPerson;
    persons.remove = &TFormMain::DeletePerson;
    views << persons;

    TMainView posts = Table("Должности", "ViewPosts", "Должности", "InsertPost", "Должность", "PostsGrid",
                            {S("ID_POST", "ID"), S("NAME", "Название")});
    posts.list = TableList<PostsID>;
    posts.open = OpenTable<&TDBModule::OpenPosts>;
    posts.add = &TFormMain::AddPost;
    posts.edit = &TFormMain::EditPost;
    posts.remove = &TFormMain::DeletePost;
    views << posts;

    // The same field names carry other things here: FAMILY_NAME is the representative's and NAME
    // the forest user's.
    TMainView powers = Table("Доверенности", "ViewPowers", "Доверенности", "InsertPower", "Доверенность",
                             "PowersGrid",
                             {S("ID_POFATTORNEY", "Код"), S("NUMBER", "Номер"), S("DATE", "Дата"),
                              S("DATE_END", "Окончание"), S("FAMILY_NAME", "Представитель"),
                              S("NAME", "Лесопользователь")});
    powers.list = TableList<PowersID>;
    powers.open = OpenTable<&TDBModule::OpenPowers>;
    powers.add = &TFormMain::AddPower;
    powers.edit = &TFormMain::EditPower;
    powers.remove = &TFormMain::DeletePower;
    views << powers;

    // Picked from the felling sites; "Вставка" on it makes the act of its site.
    TMainView board = Table("Сроки", "ViewDeadlines", "Сроки", "", "", "DeadlinesGrid",
                            {S("ID_CUT", "Код"), S("USER_NAME", "Лесопользователь"), S("FORESTRY_NAME", "Лесхоз"),
                             S("SUBFORESTRY_NAME", "Лесничество"), S("COMPARTMENT", "Квартал"),
                             S("STAND", "Выдел"), S("CUT", "Лесосека"), S("PERMIT_NUMBER", "ЛБ"),
                             S("PERMIT_DATE", "ЛБ Дата"), S("CUT_END", "Окончание заготовки"),
                             S("FORWARD_END", "Окончание вывозки"), S("DAYS_OVERDUE", "Дней просрочки")});
    board.layoutSection = TFormMain::DeadlineGridSection;
    board.layoutOnceShown = true;
    board.siteColours = true;
    // The board belongs to the window, so its list is reached through the argument; it is null
    // until the board is made.
    board.list = [](const TFormMain &window) { return window.Board() ? window.Board()->List : nullptr; };
    board.open = [](TFormMain &window) {
        if (window.Board())
            window.Board()->Open();
    };
    // The only view with its own refresh. The order matters: the sites are updated first and the
    // board is refreshed from them after, as the reverse would rebuild it from the old rows.
    board.refresh = [](TFormMain &window) {
        if (!DBModule || !window.Board())
            return;
        DBModule->UpdateTable(CutsId); // the board's rows come from the sites
        window.Board()->Refresh();
    };
    // The commands act on the site under the cursor, not on a row of the board: adding makes an
    // act, editing opens the site's dialog. No remove command is set, so there is none to run on
    // this view.
    board.add = &TFormMain::AddDeadlineAct;
    board.edit = &TFormMain::EditDeadlineCut;
    views << board;

    return views;
}

} // namespace

const QList<TMainView> &MainViews()
{
    // Built once, on the first call, and valid until the program ends, so callers may keep
    // references to its entries. MakeViews copies the static section names of TFormMain, which
    // must be constructed by then; do not call this from the initialiser of another static object.
    static const QList<TMainView> views = MakeViews();
    return views;
}
