// The windows of the address books: the Address Books manager, the
// single-address editor, the address book editor that also chooses
// addresses for envelopes, and the CSV import dialog.
#pragma once
#include <string>

#include "services/addressbooks/AddressBook.h"

class TMemo;

// The modal manager: create, edit, delete books, open the folder.
void ShowAddressBookManager();
// True while the manager is open (the book editor then hides its own
// "&Manage Address Books..." button).
bool AddressBookManagerOpen();
// The single-address editor; with book non-null the user also chooses a
// book, whose path comes back there.  True on OK.
bool EditAddress(std::u16string& name, std::u16string& address, std::string* book);
// Edits one book; OK writes it back.
void EditAddressBook(const std::string& path);
// Chooses addresses from the books ("LastAddrBook" first), leaving out the
// book excluded; on OK result holds the chosen entries in list order.
bool ChooseBookAddresses(const std::string& excluded, TEnvAddressList& result, bool multiple);
// Imports addresses from a CSV file through its dialog; false on Cancel or
// when the file cannot be used (its message was shown).
bool ImportCsvAddresses(const std::string& path, TEnvAddressList& result);

// A memo's text with CR LF line ends (the memo gives LF or CR).
std::u16string MemoText(const TMemo* memo);
