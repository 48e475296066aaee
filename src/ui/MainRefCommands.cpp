// Add, edit and delete commands of the reference views (forest users,
// representatives, staff, job titles, powers of attorney).
#include "ui/Main.h"

void TFormMain::AddUser() {}
void TFormMain::EditUser() {}
void TFormMain::DeleteUser() {}

void TFormMain::AddUserPerson() {}
void TFormMain::EditUserPerson() {}
void TFormMain::DeleteUserPerson() {}

void TFormMain::AddPerson() {}
void TFormMain::EditPerson() {}
void TFormMain::DeletePerson() {}

void TFormMain::AddPost() {}
void TFormMain::EditPost() {}
void TFormMain::DeletePost() {}

void TFormMain::AddPower() {}
void TFormMain::EditPower() {}
void TFormMain::DeletePower() {}
