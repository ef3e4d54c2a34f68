// The row splitting of the CSV set and the item readers: sites, locations, boats, dive kits and the gear
// of a dive, each in its folder, found again by name among items of its own kind only.
#include "ImportTestSupport.h"

#include "datastore/helpers/FixString.h"

// ------------------------------------------------------------------------------------------ splitting

struct SplitCase {
    // Becomes the test's name suffix through the lambda at the end of the instantiation, so it has
    // to be unique in the list and hold letters, digits and underscores only; GoogleTest rejects
    // other names.
    const char *name;
    QString line;
    // The expected fields in order. An empty list means that the line gives no field at all, which
    // differs from a list with one empty string.
    QStringList fields;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure; without it the struct would be shown as raw bytes.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class CsvSplitting : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(CsvSplitting, GivesTheFieldsByPosition)
{
    // Comparing whole lists checks the number, the order and the text of the fields at once.
    EXPECT_EQ(exchange::SplitCsvRow(GetParam().line), GetParam().fields);
}

// The cases fix where a field ends. Outside quotes a blank ends it as a comma does, so "Blue
// Hole,2" gives three fields and moves the 2 from the second position to the third; text with
// blanks has to be quoted. Two commas in a row hold an empty field, so "1,,3" gives three, but
// nothing is added after a last comma, so "1,2," gives two.
INSTANTIATE_TEST_SUITE_P(
    Rows, CsvSplitting,
    ::testing::Values(
        SplitCase{"Numbers", QStringLiteral("1,2.5,-3"), {"1", "2.5", "-3"}},
        SplitCase{"QuotedTextKeepsCommasAndBlanks",
                  QStringLiteral("7,\"Red Sea, north\",\" a \""),
                  {"7", "Red Sea, north", " a "}},
        SplitCase{"DoubledQuoteIsOne", QStringLiteral("\"Call \"\"112\"\"\",x"), {"Call \"112\"", "x"}},
        SplitCase{"EmptyFieldBetweenCommas", QStringLiteral("1,,3"), {"1", "", "3"}},
        SplitCase{"EmptyQuotedField", QStringLiteral("1,\"\",3"), {"1", "", "3"}},
        SplitCase{"UnquotedFieldEndsAtABlank", QStringLiteral("Blue Hole,2"), {"Blue", "Hole", "2"}},
        SplitCase{"BlanksBetweenFieldsSkipped", QStringLiteral("  1 ,\t 2  "), {"1", "2"}},
        SplitCase{"TrailingCommaAddsNoField", QStringLiteral("1,2,"), {"1", "2"}},
        SplitCase{"UnclosedQuoteRunsToTheEnd", QStringLiteral("1,\"open, text"), {"1", "open, text"}},
        SplitCase{"EmptyLine", QString(), {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CsvLines, AMissingFileHasNoLinesAndLineEndsOfEitherKindSplit)
{
    QTemporaryDir dir;
    EXPECT_TRUE(exchange::LoadCsvLines(dir.filePath(QStringLiteral("none.CSV"))).isEmpty());
    QFile file(dir.filePath(QStringLiteral("a.CSV")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three line ends, CR LF twice and LF once, and a last line without one give four lines. The
    // bytes C3 A9 are the UTF-8 form of one letter, so the expected text also shows the decoding.
    // The quotes stay in the line, since taking them off is the work of SplitCsvRow.
    file.write("a\r\nb\nc\r\n\"d\xc3\xa9\"");
    // QFile buffers what is written; the close puts it on the disk before LoadCsvLines opens the
    // file by its name.
    file.close();
    EXPECT_EQ(exchange::LoadCsvLines(file.fileName()),
              (QStringList{"a", "b", "c", QStringLiteral("\"d\u00e9\"")}));
}

// ----------------------------------------------------------------------------------- sites, locations

class ItemReaders : public ImportTest
{
protected:
    // The name is appended without a separator, so Folder() has to end in one.
    QString File(const char *name) const { return Folder() + QLatin1String(name); }
    // Counts over the whole ITEMS table whatever the parent, so items that a test adds itself are
    // included in the expected numbers.
    int Kinds(int kind) { return Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = ?"), {kind}); }
};

TEST_F(ItemReaders, ALocationTwiceGivesOneAndASecondRunNone)
{
    // The first column differs in both "Red Sea" rows, so it is the name that makes the second one
    // a duplicate.
    WriteSet("export$LOC.CSV",
             {CsvLine({"5", "Red Sea"}), CsvLine({"6", "Red Sea"}), CsvLine({"7", "Maldives"})});
    // The result counts the items made, not the lines read: three lines give 2.
    EXPECT_EQ(m_import.AddLocations(File("export$LOC.CSV")), 2);
    EXPECT_EQ(Kinds(ikLocation), 2);
    const int id = ItemId(ikLocation, QStringLiteral("Red Sea"));
    EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("PARENT")).toInt(), m_data->LocationFolderId);
    EXPECT_EQ(logbook::ItemValue(*m_data, id, QStringLiteral("ICONID")).toInt(), 9);
    // The second run finds both names stored. The result and the table are both checked, so
    // neither a wrong count nor a silent copy would pass.
    EXPECT_EQ(m_import.AddLocations(File("export$LOC.CSV")), 0);
    EXPECT_EQ(Kinds(ikLocation), 2);
}

TEST_F(ItemReaders, NamesAreFoundInAnyLetterCaseAmongItemsOfTheSameKindOnly)
{
    // A dive log and a site bear the location's name: the location is still imported; a location of the
    // same name in other letters is not.
    logbook::AddItem(*m_data, ikDiveLog, QStringLiteral("Maldives"), m_data->AllDivesFolderId, m_userId);
    logbook::AddItem(*m_data, ikSite, QStringLiteral("Red Sea"), m_data->SitesFolderId, m_userId);
    logbook::AddItem(*m_data, ikLocation, QStringLiteral("Blue Lagoon"), m_data->LocationFolderId, m_userId);
    // Reloads the tree's data set after items were added outside the importer, so that a lookup
    // through it sees them as one in the table does.
    m_data->RefreshDataSet1(m_data->TreeSlot);
    WriteSet("export$LOC.CSV",
             {CsvLine({"1", "Maldives"}), CsvLine({"2", "red sea"}), CsvLine({"3", "BLUE LAGOON"})});
    // "Maldives" exists only as a dive log and "red sea" only as a site, so both are made; "BLUE
    // LAGOON" matches the stored location. With the one added above, three locations result.
    EXPECT_EQ(m_import.AddLocations(File("export$LOC.CSV")), 2);
    EXPECT_GT(ItemId(ikLocation, QStringLiteral("Maldives")), 0);
    EXPECT_EQ(Kinds(ikLocation), 3);
}

TEST_F(ItemReaders, SitesTakeColumnThreeForTheNameZeroAndAreMadeOnce)
{
    logbook::AddItem(*m_data, ikLocation, QStringLiteral("Blue Hole"), m_data->LocationFolderId, m_userId);
    m_data->RefreshDataSet1(m_data->TreeSlot);
    // Row 9 makes "Blue Hole". Row 10 has "0" as its name, so the fourth column "Reef" is used
    // instead. Row 11 repeats a name and adds nothing. The last three give no site: an empty name,
    // a name of blanks, which does not fall back to "Drift", and a "0" whose fourth column is
    // empty too.
    WriteSet("export$SITE.CSV", {
                                    CsvLine({"9", "5", "Blue Hole", "Wall", "Sand"}),
                                    CsvLine({"10", "5", "0", "Reef", "Coral"}),
                                    CsvLine({"11", "6", "Blue Hole", "Cave", "Rock"}),
                                    // Empty rows of the old table: no site without a name.
                                    CsvLine({"0", "0", "", "", "", "", "", "", "", ""}),
                                    CsvLine({"12", "0", "   ", "Drift", ""}),
                                    CsvLine({"13", "0", "0", "", ""}),
                                });
    EXPECT_EQ(m_import.AddSites(File("export$SITE.CSV")), 2);
    EXPECT_EQ(Kinds(ikSite), 2);
    const int blueHole = ItemId(ikSite, QStringLiteral("Blue Hole"));
    ASSERT_GT(blueHole, 0) << "a location of the name does not stop the site";
    // The notes come from the fifth column of the row that made the site; "Rock" of the repeated
    // row must not replace "Sand".
    EXPECT_EQ(logbook::ItemValue(*m_data, blueHole, QStringLiteral("NOTES")).toString(),
              QStringLiteral("Sand"));
    EXPECT_EQ(logbook::ItemValue(*m_data, blueHole, QStringLiteral("ICONID")).toInt(), 8);
    EXPECT_EQ(logbook::ItemValue(*m_data, blueHole, QStringLiteral("PARENT")).toInt(), m_data->SitesFolderId);
    const int reef = ItemId(ikSite, QStringLiteral("Reef"));
    ASSERT_GT(reef, 0);
    EXPECT_EQ(logbook::ItemValue(*m_data, reef, QStringLiteral("NOTES")).toString(), QStringLiteral("Coral"));
}

TEST_F(ItemReaders, WithoutTheFoldersTheReadersMakeThemUnderTheUser)
{
    // Only the remembered ids are cleared; folders already stored in the table stay there, and the
    // readers have to find them by kind, name and parent.
    m_data->SitesFolderId = -1;
    m_data->LocationFolderId = -1;
    m_data->GearFolderId = -1;
    // Read before the import, so that the comparison below is with the folder of that time and not
    // with one made by the reader.
    const int existingLocations = ItemId(ikFolder, FixString(12115));
    WriteSet("export$LOC.CSV", {CsvLine({"5", "Red Sea"})});
    WriteSet("export$KIT.CSV", {CsvLine({"1", "Kit A"})});
    m_import.AddLocations(File("export$LOC.CSV"));
    m_import.AddDiveKits(File("export$KIT.CSV"), File("export$KIT2.CSV"));
    // The folder of that kind, name and parent is found again, not made twice.
    EXPECT_EQ(
        logbook::ItemValue(*m_data, ItemId(ikLocation, QStringLiteral("Red Sea")), QStringLiteral("PARENT"))
            .toInt(),
        existingLocations);
    // Exactly one gear folder: 0 would mean that none was there or made, 2 that a copy was added.
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = ? AND NAME = ?"),
                    {int(ikFolder), FixString(12117)}),
              1);
}

TEST_F(ItemReaders, AShortLineStopsTheLocationsWithTheirMessageAndKeepsWhatWasStored)
{
    // The second line has no name column. The reader ends there, so "Red Sea" stays stored and the
    // complete third line is not read any more.
    WriteSet("export$LOC.CSV", {CsvLine({"5", "Red Sea"}), CsvLine({"6"}), CsvLine({"7", "Maldives"})});
    EXPECT_EQ(m_import.AddLocations(File("export$LOC.CSV")), 1);
    EXPECT_EQ(Kinds(ikLocation), 1);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("TImport::AddLocations -> ")))
        << Messages()[0].toStdString();
}

TEST_F(ItemReaders, TheSiteReaderPassesItsFailureOn)
{
    // Three columns are too few for a site. Unlike AddLocations, which turns such an error into a
    // message and returns its count, AddSites throws and shows nothing, so the caller has to catch
    // and report it.
    WriteSet("export$SITE.CSV", {CsvLine({"9", "5", "Blue Hole"})});
    EXPECT_THROW(m_import.AddSites(File("export$SITE.CSV")), exchange::ImportFailure);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(ItemReaders, MissingFilesCreateNothing)
{
    EXPECT_EQ(m_import.AddSites(File("export$SITE.CSV")), 0);
    EXPECT_EQ(m_import.AddLocations(File("export$LOC.CSV")), 0);
    EXPECT_EQ(m_import.AddDiveKits(File("export$KIT.CSV"), File("export$KIT2.CSV")), 0);
    EXPECT_EQ(m_import.AddDiveGear(File("export$DGE.CSV"), 1, m_data->AllDivesFolderId), 0);
    // Counts cannot be negative, so a sum of 0 proves that each of the four kinds is absent.
    EXPECT_EQ(Kinds(ikSite) + Kinds(ikLocation) + Kinds(ikGear) + Kinds(ikDiveKit), 0);
}

// ------------------------------------------------------------------------------------------------ boats

TEST_F(ItemReaders, EveryBoatLineMakesABoatInTheBoatsFolder)
{
    // This boat lies directly under the user, outside the boats folder; it shows that an equal
    // name elsewhere does not hold back an imported boat.
    logbook::AddItem(*m_data, ikBoat, QStringLiteral("Sea Star"), m_userId, m_userId);
    WriteSet("export$BOAT.CSV", {CsvLine({"1", "Sea Star", "555-1234", "Big boat"}),
                                 CsvLine({"2", "Sea Star", "", ""}), CsvLine({"3", "Manta", "1", "Fast"})});
    // Boats are not looked up by name: both "Sea Star" lines are stored. The table then holds
    // four, the three lines and the boat added above, of which three lie in the folder.
    EXPECT_EQ(m_import.AddBoats(File("export$BOAT.CSV")), 3);
    EXPECT_EQ(Kinds(ikBoat), 4);
    const int folder = ItemId(ikFolder, FixString(13404));
    ASSERT_GT(folder, 0);
    EXPECT_EQ(
        Count(QStringLiteral("ITEMS"), QStringLiteral("TYPE = ? AND PARENT = ?"), {int(ikBoat), folder}), 3);
    // The order by ITEMID puts the first line's boat first. Its notes are the fourth column, a
    // blank and the phone number of the third.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NOTES FROM ITEMS WHERE TYPE = ? AND PARENT = ? ORDER BY ITEMID"),
                     {int(ikBoat), folder})
                  .toString(),
              QStringLiteral("Big boat 555-1234"));
}

// ----------------------------------------------------------------------------------------- kits, gear

TEST_F(ItemReaders, ANewKitGetsItsGearAndAnExistingKitIsCountedWithoutCopies)
{
    const int oldKit =
        logbook::AddItem(*m_data, ikDiveKit, QStringLiteral("Kit B"), m_data->GearFolderId, m_userId);
    const int regulator =
        logbook::AddItem(*m_data, ikGear, QStringLiteral("Regulator"), m_data->GearFolderId, m_userId);
    // A site of a gear name is no gear: it is not linked, the gear is made.
    logbook::AddItem(*m_data, ikSite, QStringLiteral("Fins"), m_data->SitesFolderId, m_userId);
    m_data->RefreshDataSet1(m_data->TreeSlot);
    WriteSet("export$KIT.CSV", {CsvLine({"1", "Kit A"}), CsvLine({"2", "kit b"})});
    // The first column is the kit's number in the other file: "Regulator" and "Fins" belong to
    // "Kit A", "Mask" to "kit b".
    WriteSet("export$KIT2.CSV",
             {CsvLine({"1", "Regulator"}), CsvLine({"2", "Mask"}), CsvLine({"1", "Fins"})});
    // A kit already stored counts as well, so two lines give 2 although one kit is made;
    // AddLocations counts only new items.
    EXPECT_EQ(m_import.AddDiveKits(File("export$KIT.CSV"), File("export$KIT2.CSV")), 2);

    const int kit = ItemId(ikDiveKit, QStringLiteral("Kit A"));
    ASSERT_GT(kit, 0);
    EXPECT_EQ(logbook::ItemValue(*m_data, kit, QStringLiteral("ICONID")).toInt(), 18);
    const int fins = ItemId(ikGear, QStringLiteral("Fins"));
    ASSERT_GT(fins, 0);
    // The inner query sorts before group_concat joins, which fixes the order of the ids.
    // I_CUSTOM24 of a link holds the id of the gear: first the regulator that was there, then the
    // fins made by this run.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT group_concat(I_CUSTOM24) FROM (SELECT I_CUSTOM24 FROM ITEMS WHERE "
                              "TYPE = ? AND PARENT = ? ORDER BY ITEMID)"),
               {int(ikGearLink), kit})
            .toString(),
        QStringLiteral("%1,%2").arg(regulator).arg(fins));
    // The existing kit is left alone: no link is put under it, and "Mask", named for that kit
    // only, is not made either.
    EXPECT_EQ(Count(QStringLiteral("ITEMS"), QStringLiteral("PARENT = ?"), {oldKit}), 0);
    EXPECT_EQ(ItemId(ikGear, QStringLiteral("Mask")), 0);
}

TEST_F(ItemReaders, TheGearOfADiveIsLinkedUnderItAndTypeTwoMakesAKit)
{
    const int dive =
        logbook::AddItem(*m_data, ikDiveLog, QStringLiteral("Dive"), m_data->AllDivesFolderId, m_userId);
    logbook::AddItem(*m_data, ikLocation, QStringLiteral("Wetsuit"), m_data->LocationFolderId, m_userId);
    m_data->RefreshDataSet1(m_data->TreeSlot);
    // The first column is the dive's number, the third the kind: 1 for gear, 2 for a kit. "7.0"
    // belongs to dive 7 too, so the numbers are compared by value and not as text.
    WriteSet("export$DGE.CSV", {CsvLine({"7", "Wetsuit", "1"}), CsvLine({"8", "Fins", "1"}),
                                CsvLine({"7", "Kit A", "2"}), CsvLine({"7.0", "Computer", "1"})});
    // All four lines count in the result, also the one of dive 8, although only the three of dive
    // 7 are stored and linked. "Fins" is therefore expected to be absent below.
    EXPECT_EQ(m_import.AddDiveGear(File("export$DGE.CSV"), 7, dive), 4);
    const int wetsuit = ItemId(ikGear, QStringLiteral("Wetsuit"));
    const int kit = ItemId(ikDiveKit, QStringLiteral("Kit A"));
    const int computer = ItemId(ikGear, QStringLiteral("Computer"));
    ASSERT_GT(wetsuit, 0) << "a location of the name is no gear";
    ASSERT_GT(kit, 0);
    ASSERT_GT(computer, 0);
    EXPECT_EQ(ItemId(ikGear, QStringLiteral("Fins")), 0);
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT group_concat(I_CUSTOM24) FROM (SELECT I_CUSTOM24 FROM ITEMS WHERE "
                              "TYPE = ? AND PARENT = ? ORDER BY ITEMID)"),
               {int(ikGearLink), dive})
            .toString(),
        QStringLiteral("%1,%2,%3").arg(wetsuit).arg(kit).arg(computer));
}
