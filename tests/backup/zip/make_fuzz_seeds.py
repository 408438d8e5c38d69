# Writes a few small archives as the fuzzer's starting corpus.
import io, os, sys, zipfile
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for i, (method, z64, comment) in enumerate([(zipfile.ZIP_STORED, False, b''), (zipfile.ZIP_DEFLATED, False, b'c'),
                                             (zipfile.ZIP_DEFLATED, True, b'')]):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', method) as z:
        z.comment = comment
        with z.open('a/b.txt', 'w', force_zip64=z64) as f:
            f.write(b'Path_1=news.wav\r\n' * 20)
        z.writestr('\u00fc.txt', b'x')
        z.writestr('d/', b'')
    open(os.path.join(out, 'seed%d.zip' % i), 'wb').write(buf.getvalue())
