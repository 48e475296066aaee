// Add, edit and delete commands of the reference views (forest users,
// representatives, staff, job titles, powers of attorney).
#include "ui/Main.h"

#include "cuts/UserProperty.h"
#include "db/DBMain.h"
#include "foundation/BasicTypes.h"
#include "foundation/Messages.h"
#include "refs/PersonProperty.h"
#include "refs/PostProperty.h"
#include "refs/PowerProperty.h"

namespace {

const QString DeleteTitle = QStringLiteral("Удаление");
const QString InfoTitle = QStringLiteral("Информация");

// A deletion question with Yes and No, Yes the default; true on Yes.
bool AskDelete(const QString &text)
{
    // Enter confirms the deletion here, whereas the questions for acts and felling sites preset
    // Cancel.
    return ShowMessage(text, DeleteTitle, MsgKind::Question, MsgButton::Yes | MsgButton::No, MsgButton::Yes)
           == MsgButton::Yes;
}

} // namespace

// ---- Forest users ---------------------------------------------------------

void TFormMain::AddUser()
{
    // The dialog works on this local record, and the database is touched only when it returns
    // true. The name set here is just its starting text.
    TUser user;
    user.Name = QStringLiteral("Новый пользователь");
    if (UserPropertyShow(user))
        DBModule->UserAdd(user);
}

void TFormMain::EditUser()
{
    if (DBModule->IsTableEmpty(UsersId))
        return;
    TUser user;
    // The current row is copied into a local record, so a dialog left without confirmation changes
    // nothing in the list.
    DBModule->UserValue(user);
    if (UserPropertyShow(user))
        DBModule->UserEdit(user);
}

void TFormMain::DeleteUser()
{
    if (DBModule->UsersCount() <= 0)
        return;
    TUser user;
    // The record is read only for the name in the question; UserDelete takes no argument and finds
    // the row itself.
    DBModule->UserValue(user);
    if (!AskDelete(QStringLiteral("Удалить лесопользователя %1?").arg(user.Name)))
        return;
    // False means the user is still referred to by other records, and nothing was deleted.
    if (!DBModule->UserDelete())
        ShowMessage(QStringLiteral("Лесопользователь используется. Удалить нельзя."), InfoTitle, MsgKind::Warning);
}

// ---- Representatives ------------------------------------------------------

void TFormMain::AddUserPerson()
{
    TUserPerson person;
    // SetDef gives the record its starting values, so it has to run before the dialog shows them.
    person.SetDef();
    if (PersonPropertyShow(person))
        DBModule->UserPersonAdd(person);
}

void TFormMain::EditUserPerson()
{
    if (DBModule->IsTableEmpty(UserPersonsId))
        return;
    TUserPerson person;
    // As with forest users, a copy is edited and is written back only after the dialog is
    // confirmed.
    DBModule->UserPersonValue(person);
    if (PersonPropertyShow(person))
        DBModule->UserPersonEdit(person);
}

void TFormMain::DeleteUserPerson()
{
    if (DBModule->IsTableEmpty(UserPersonsId))
        return;
    // The question names no one, so the record need not be read first.
    if (!AskDelete(QStringLiteral("Удалить представителя лесопользователя?")))
        return;
    // One false covers both obstacles, an act and a power of attorney, which is why the message
    // names the two together.
    if (!DBModule->UserPersonDelete())
        ShowMessage(QStringLiteral("Представитель лесопользователь указан в акте освидетельствования или на него "
                                   "оформлена доверенность. Удалить нельзя."),
                    InfoTitle, MsgKind::Warning);
}

// ---- Staff: the staff commands of the reference unit ----------------------

void TFormMain::AddPerson()
{
    ::AddPerson();
}

void TFormMain::EditPerson()
{
    // The :: picks the free function of the reference unit. Without it the name would mean this
    // member, which takes no argument.
    if (!DBModule->IsTableEmpty(PersonsId))
        ::EditPerson(-1);
}

void TFormMain::DeletePerson()
{
    // The question and any refusal message are left to the free function; only the check for an
    // empty list is made here.
    if (!DBModule->IsTableEmpty(PersonsId))
        ::DeletePerson(-1);
}

// ---- Job titles -----------------------------------------------------------

void TFormMain::AddPost()
{
    TPost post;
    // Two functions share a name: ::PostEdit is the dialog, while DBModule->PostEdit, used in
    // EditPost below, stores a changed record.
    if (::PostEdit(post))
        DBModule->PostInsert(post);
}

void TFormMain::EditPost()
{
    if (DBModule->IsTableEmpty(PostsID))
        return;
    TPost post;
    // The row is read before the dialog because its ID decides whether it may be edited at all.
    DBModule->PostValue(post);
    // The predefined titles are neither offered nor changed.
    if (post.ID() <= SystemPostID)
        return;
    if (::PostEdit(post))
        DBModule->PostEdit(post);
}

void TFormMain::DeletePost()
{
    if (DBModule->IsTableEmpty(PostsID))
        return;
    TPost post;
    DBModule->PostValue(post);
    // The same limit as in EditPost: a title whose ID equals SystemPostID is still predefined, and
    // the first one that can be deleted has the next higher ID.
    if (post.ID() <= SystemPostID)
        return;
    if (!AskDelete(QStringLiteral("Удалить запись о должности?")))
        return;
    if (!DBModule->PostDelete())
        ShowMessage(QStringLiteral("Должность используется. Удалить нельзя."), DeleteTitle, MsgKind::Warning);
}

// ---- Powers of attorney ---------------------------------------------------

void TFormMain::AddPower()
{
    TPower power;
    if (PowerPropertyShow(power))
        DBModule->PowerAdd(power);
}

void TFormMain::EditPower()
{
    if (DBModule->PowersCount() <= 0)
        return;
    TPower power;
    // PowerValue needs a current row, hence the count check before it.
    DBModule->PowerValue(power);
    if (PowerPropertyShow(power))
        DBModule->PowerEdit(power);
}

void TFormMain::DeletePower()
{
    if (DBModule->PowersCount() <= 0)
        return;
    TPower power;
    // Read for the number shown in the question; the deletion itself works without this record.
    DBModule->PowerValue(power);
    if (!AskDelete(QStringLiteral("Удалить доверенность %1?").arg(power.Number)))
        return;
    if (!DBModule->PowerDelete())
        ShowMessage(QStringLiteral("Доверенность используется в акте освидетельствования. Удалить нельзя."),
                    InfoTitle, MsgKind::Warning);
}
