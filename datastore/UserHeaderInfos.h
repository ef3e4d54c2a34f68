// The current user's personal data as the DL7 export writes it in its user header record; filled by
// TNembo9Data::GetUserHeaderInformation from the user's row.
#pragma once

#include "platform/TDateTime.h"

#include <QString>

struct UserHeaderInfos {
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    QString street;
    QString postalCode;
    QString city;
    QString country; // the name at the user's country position
    QString state;   // the name at the user's US-state position; "0" when none
    TDateTime dateOfBirth;
    int sex = 0; // 2 male, 1 female
    QString divingLicence;
    QString danMemberNumber;
    int weight = 0; // as entered, in kg or lbs by the user's weight unit
    int height = 0; // as entered, in cm or in by the user's depth unit
    QString danId;
};
