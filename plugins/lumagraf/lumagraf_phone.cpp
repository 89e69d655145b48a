// The editor's phone: the picture settings of the connected phone, and
// reading, sending and deleting the phone's picture.

#include "plugins/lumagraf/lumagraf.h"
#include "plugins/lumagraf/picture_fitting.h"

#include "platform/host/services.h"
#include "platform/imagekit/bmpencoder.h"
#include "platform/imagekit/decoder.h"
#include "platform/msgbox/msgbox.h"
#include "phoneclient/common/registryhelper.h"
#include "platform/registry/key.h"

#include <QFile>

namespace lumagraf {

namespace {

const QString kUnsupportedPhone = QStringLiteral("QUINTHAZE");
const QString kReadFile = QStringLiteral("tempcvnimgread.bmp");
const QString kSendFile = QStringLiteral("tempcvnimgsnd.bmp");

// A phone picture side the editor can make and divide by.
bool usableSide(int32_t v)
{
    return v >= 1 && v <= imagekit::kMaxSide;
}

} // namespace

// The host's text for "no phone" arrives here as a name like any other, so it has to be compared
// with the loaded string. Read and Delete need only a usable phone; Transmit needs a picture as
// well.
void CLumagraf::SetMobileName(QString name)
{
    const QString noPhone = m_hostStrings.LoadString(host::IDS_HOST_NO_PHONE);
    const bool usable = name != kUnsupportedPhone && name != noPhone && !name.isEmpty();
    if (usable) {
        m_btnRead.EnableWindow(true);
        m_btnDelete.EnableWindow(true);
        if (m_bPicture)
            m_btnTransmit.EnableWindow(true);
        m_bPhone = 1;
    } else {
        m_btnTransmit.EnableWindow(false);
        m_btnRead.EnableWindow(false);
        m_btnDelete.EnableWindow(false);
        m_bPhone = 0;
    }
    // Stored before the call below, which takes no argument: IsSupportedPhone and GetDependencies
    // both read m_strPhone. Unusable names are stored too, so that the right message can be
    // chosen.
    m_strPhone = name;
    SetPhoneDependencies();
}

// The defaults go in first, so nothing of the previous phone remains when the new one has no entry
// or its entry ends early. Returns 1 when GetDependencies got through its values, otherwise 0.
int CLumagraf::SetPhoneDependencies()
{
    SetDefaults();
    if (IsSupportedPhone(m_strPhone))
        return GetDependencies();
    return 0;
}

void CLumagraf::SetDefaults()
{
    m_nBitmapX = 101;
    m_nBitmapY = 80;
    m_bColored = 0;
    m_nColorDepth = 2;
    m_bInvertAfterRead = 1;
    // The canvas is told the size separately from the members, so another default size has to be
    // changed in both places.
    m_canvas.SetBitmapSize(QSize(101, 80));
}

// The special names are looked for in m_strPhone, the registry entry under the argument;
// SetPhoneDependencies passes m_strPhone, so both are the same name. m_bShown only decides whether
// a message appears, not the result.
int CLumagraf::IsSupportedPhone(const QString& name)
{
    const QString noPhone = m_hostStrings.LoadString(host::IDS_HOST_NO_PHONE);
    if (m_strPhone == noPhone) {
        if (m_bShown)
            message(IDS_CONNECT_PHONE);
        return 0;
    }
    if (m_strPhone == kUnsupportedPhone) {
        if (m_bShown)
            message(IDS_NOT_SUPPORTED);
        return 0;
    }
    if (name.isEmpty())
        return 0;
    // A known phone has a subkey with its name here. Without one the user is told and the defaults
    // stay in force.
    const QString key = QString::fromLatin1(registry::kSuiteKey) + QStringLiteral("\\PhoneDependencies");
    const int found = CRegistryHelper::HasSubKey(name, key);
    if (!found && m_bShown)
        message(IDS_NOT_OPTIMAL);
    return found;
}

// Reads the values in a fixed order and returns 0 at the first one missing. Members already set
// keep the phone's values, the others their defaults: with only ColorDepth missing, size, colour
// and inversion are the phone's and the depth stays 2.
int CLumagraf::GetDependencies()
{
    const QByteArray key =
        QByteArray(registry::kSuiteKey) + "\\PhoneDependencies\\" + m_strPhone.toLatin1();
    CRegistryHelper reg;
    const auto read = [&](const char* name, int32_t& out) {
        return reg.ReadDword(out, QString::fromLatin1(name), registry::HKEY_LOCAL_MACHINE, key.constData()) != 0;
    };
    // Values land here first, so a refused one does not reach a member.
    int32_t v = 0;
    // A size the editor cannot make (0, negative, huge) ends the reading as
    // a missing value would: the cut and the canvas divide by it.
    if (!read("BitmapSizeX", v) || !usableSide(v))
        return 0;
    m_nBitmapX = v;
    if (!read("BitmapSizeY", v) || !usableSide(v))
        return 0;
    m_nBitmapY = v;
    m_canvas.SetBitmapSize(QSize(m_nBitmapX, m_nBitmapY));
    if (!read("DisplayIsColored", v))
        return 0;
    m_bColored = v;
    if (!read("InvertAfterRead", v))
        return 0;
    m_bInvertAfterRead = v;
    if (!read("ColorDepth", v))
        return 0;
    // A depth outside 1 to 3 does not end the reading: the default stays and the result is still
    // 1.
    if (v >= 1 && v <= 3)
        m_nColorDepth = v;
    return 1;
}

// The reply goes from a VARIANT to a byte buffer, a file and then a picture, because the decoder
// is given a path. Each early return first releases what its stage holds: the VARIANT after a
// failed call, the file after a failed write or decoding.
void CLumagraf::OnLgButtonRead()
{
    host::WaitCursor wait;
    com::VARIANT bytes;
    try {
        // A missing interface is raised as an error too, so it ends in the same handler as a
        // failed call.
        if (!m_dravick.m_ptrIAtc)
            CComError::ThrowCurrent(com::E_POINTER);
        const com::HRESULT hr = m_dravick.m_ptrIAtc->ReadPicture(&bytes);
        if (com::Failed(hr))
            CComError::ThrowCurrent(hr);
    } catch (com::_com_error& error) {
        com::VariantClear(&bytes);
        // ATC_E_NOTFOUND gets a text of its own: the phone has no picture, which differs from a
        // failed transfer.
        message(error.Error() == ATC_E_NOTFOUND ? IDS_NO_IMAGE : IDS_NOT_READ);
        return;
    }
    unsigned char* buffer = nullptr;
    int32_t length = 0;
    const bool taken = m_dravick.bVariantVT_UI1ToUnsignedChar(&bytes, &buffer, length) != 0;
    // QByteArray copies the bytes, so the buffer and the VARIANT can be released right away. If
    // nothing was taken, the data is empty and delete[] on a null pointer does nothing.
    const QByteArray data = taken ? QByteArray(reinterpret_cast<const char*>(buffer), length) : QByteArray();
    delete[] buffer;
    com::VariantClear(&bytes);

    // The bytes pass through a file of the dialog's own folder; nothing of
    // the editor changes unless they make a picture.
    const std::optional<QString> folder = m_temp.path();
    if (!folder) {
        message(IDS_NO_TEMP_FILE);
        return;
    }
    const QString path = *folder + kReadFile;
    QFile file(path);
    // A short write counts as a failure, and the flush brings out errors still hidden in the
    // buffer, such as a full disk. Otherwise they would show up below as a bad picture from the
    // phone.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() ||
        !file.flush()) {
        file.close();
        QFile::remove(path);
        message(IDS_NO_TEMP_FILE);
        return;
    }
    file.close();
    imagekit::CWinBmp picture;
    try {
        imagekit::decodeFile(path, picture, 32);
    } catch (const imagekit::CTextException&) {
        QFile::remove(path);
        message(IDS_PHONE_PICTURE_BAD);
        return;
    }
    QFile::remove(path);
    // Inverted before it is stored, so the display and a later cut both work on the final tones.
    if (m_bInvertAfterRead)
        picture.Invert();
    m_bmpLoaded = picture;
    noteLoaded({});
    m_bRead = 1;
    // The phone's own picture takes the place of what was made here.
    nothingUnsaved();
    SetWorkState(1);
    // Points at the member, not at the local picture, which ends with this method.
    m_pCurrent = &m_bmpLoaded;
    m_canvas.UpdateImage(m_pCurrent, m_dZoom, m_nWorkState);
}

// Builds the phone's version in `out` and leaves the current picture as it is. False means there
// is nothing to send, and OnLgButtonSend then ends without a message; the kit's exceptions pass
// through to it.
bool CLumagraf::preparePictureToSend(imagekit::CWinBmp& out)
{
    if (!m_pCurrent || m_pCurrent->IsEmpty())
        return false;
    imagekit::CWinBmp work;
    if (!m_bColored) {
        // A loaded (1) or cut (2) picture still needs its black and white, made here with the
        // neutral contrast 1 and brightness 0. Only state 1 is resized, since CutPicture has
        // already limited a cut one: with the defaults, 640 x 480 becomes 101 x 80. In the other
        // states the picture has been through BlackAndWhite and only its depth changes.
        if (m_nWorkState == 1 || m_nWorkState == 2) {
            work.CreateCopy(*m_pCurrent, 0);
            if (m_nWorkState == 1)
                work.ResizeBilinear(m_nBitmapX, m_nBitmapY);
            imagekit::CWinBmp grey;
            grey.CreateGrayscaleCopy(work);
            FloydSteinberg(grey, 1.0, 0.0);
            out.CreateCopy(grey, 1);
        } else {
            out.CreateCopy(*m_pCurrent, 1);
        }
        return true;
    }
    // Only depth setting 3 gives 32 bits; 1 and 2 both give 8.
    const int depth = m_nColorDepth == 3 ? 32 : 8;
    work.CreateCopy(*m_pCurrent, 0);
    if (m_nWorkState == 1)
        work.ResizeBilinear(m_nBitmapX, m_nBitmapY);
    out.CreateCopy(work, depth);
    return true;
}

void CLumagraf::OnLgButtonSend()
{
    host::WaitCursor wait;
    imagekit::CWinBmp picture;
    try {
        if (!preparePictureToSend(picture))
            return;
    } catch (const imagekit::CTextException& e) {
        message(IDS_NOT_WRITTEN, e.GetText());
        return;
    }
    const std::optional<QString> folder = m_temp.path();
    if (!folder) {
        message(IDS_NO_TEMP_FILE);
        return;
    }
    const QString path = *folder + kSendFile;
    // The phone gets the bytes of a BMP file, so the picture is encoded to disk and read back. The
    // file is removed before the transfer starts, whose outcome then does not matter to it.
    try {
        imagekit::encodeBmpFile(picture, path);
    } catch (const imagekit::CTextException& e) {
        message(IDS_NOT_WRITTEN, e.GetText());
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QFile::remove(path);
        message(IDS_NO_TEMP_FILE);
        return;
    }
    QByteArray data = file.readAll();
    file.close();
    QFile::remove(path);

    com::VARIANT bytes;
    int32_t length = static_cast<int32_t>(data.size());
    m_dravick.bUnsignedCharToVariantVT_UI1(reinterpret_cast<unsigned char*>(data.data()), length, &bytes);
    try {
        if (!m_dravick.m_ptrIAtc)
            CComError::ThrowCurrent(com::E_POINTER);
        const com::HRESULT hr = m_dravick.m_ptrIAtc->WritePicture(bytes);
        if (com::Failed(hr))
            CComError::ThrowCurrent(hr);
        // Reached only when the phone took the picture; a failure jumps past this, and the work
        // still counts as unsaved.
        m_bRead = 0;
        nothingUnsaved();
    } catch (com::_com_error&) {
        message(IDS_NOT_TRANSFERRED);
    }
    // Stands after the try block so that the bytes are released after a failed transfer too.
    com::VariantClear(&bytes);
}

void CLumagraf::OnLgButtonDelete()
{
    host::WaitCursor wait;
    try {
        if (!m_dravick.m_ptrIAtc)
            CComError::ThrowCurrent(com::E_POINTER);
        // Deleting is a write of an empty VARIANT through the call that also sends pictures. The
        // editor's own picture and flags are not touched.
        const com::HRESULT hr = m_dravick.m_ptrIAtc->WritePicture(com::VARIANT());
        if (com::Failed(hr))
            CComError::ThrowCurrent(hr);
    } catch (com::_com_error&) {
        message(IDS_NOT_DELETED);
    }
}

} // namespace lumagraf
